using QuarnEngine;

// Logs its camera's "OnPreCull" in the first frame, so the log shows the cameras' cull order.
public class CameraLog : MonoBehaviour
{
    void OnPreCull()
    {
        int frame = VisibilityLog.Frame();
        if (frame == 1)
            Debug.Log("Cameras " + name + " OnPreCull frame=" + frame);
    }
}
