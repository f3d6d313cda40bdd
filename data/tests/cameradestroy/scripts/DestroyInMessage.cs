using QuarnEngine;

// On a camera: logs the camera's rendering messages, and in the one named by `message` destroys
// the camera (or, with `wholeObject`, its game object) at once.
public class DestroyInMessage : MonoBehaviour
{
    public string message = "";
    public bool wholeObject;
    public string label = "";

    void OnPreCull() { Heard("OnPreCull"); }
    void OnPreRender() { Heard("OnPreRender"); }
    void OnPostRender() { Heard("OnPostRender"); }

    void Heard(string heard)
    {
        Debug.Log("CameraDestroy " + label + " " + heard);
        if (heard != message)
            return;
        if (wholeObject)
            Object.DestroyImmediate(gameObject);
        else
            Object.DestroyImmediate(GetComponent<Camera>());
    }
}
