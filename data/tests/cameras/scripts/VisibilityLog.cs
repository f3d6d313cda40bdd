using QuarnEngine;

// Logs the visibility messages its renderer gets with the frame they arrive in (counted from 1 at
// the first frame), and its Update in the first frames so the log shows where each message falls.
// With leaveInFrame set it moves its game object far above every camera's view in that frame's
// Update.
public class VisibilityLog : MonoBehaviour
{
    public int leaveInFrame;

    static int s_FirstFrame = -1;

    public static int Frame()
    {
        if (s_FirstFrame < 0)
            s_FirstFrame = Time.frameCount;
        return Time.frameCount - s_FirstFrame + 1;
    }

    void Update()
    {
        int frame = Frame();
        if (leaveInFrame > 0 && frame <= 5)
            Debug.Log("Cameras " + name + " Update frame=" + frame);
        if (frame == leaveInFrame)
            transform.position = new Vector3(0, 100, 0);
    }

    void OnWillRenderObject()
    {
        int frame = Frame();
        if (frame <= 4)
            Debug.Log("Cameras " + name + " OnWillRenderObject frame=" + frame);
    }

    void OnBecameVisible()
    {
        Debug.Log("Cameras " + name + " OnBecameVisible frame=" + Frame());
    }

    void OnBecameInvisible()
    {
        Debug.Log("Cameras " + name + " OnBecameInvisible frame=" + Frame());
    }
}
