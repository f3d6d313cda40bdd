using QuarnEngine;

// Clips the panel to (0, 0, 96, 96) without softness, snaps the window and the handle to their
// textures (the handle in front of the window) and fits the handle's trigger collider. Every frame
// it logs the first finger's x (screen pixels) and the window's x in the panel.
public class UILayoutDrag : MonoBehaviour
{
    public UIDrawPanel panel;
    public Transform window;
    public UITexturedQuad face;
    public UITexturedQuad handle;

    void Start()
    {
        panel.ClipMode = UIClipMode.Masked;
        panel.ClipRegion = new Vector4(0f, 0f, 96f, 96f);
        face.SnapToPixels();
        // Widgets of different materials are ordered by their distance from the camera: the handle
        // stands a unit in front of the window's face.
        handle.transform.localPosition = new Vector3(0f, 0f, -1f);
        handle.SnapToPixels();
        UIKitHelpers.FitTriggerCollider(handle.gameObject);
        Debug.Log("UILayout drag ready, window " + face.transform.localScale.x + " wide at " + window.localPosition.x);
    }

    void LateUpdate()
    {
        // The frame that lifts the finger still lists it, as ended.
        string finger = Input.touchCount > 0 ? Input.GetTouch(0).position.x.ToString("F3") + " phase " + (int)Input.GetTouch(0).phase : "none";
        Debug.Log("UILayout drag frame " + Time.frameCount + " time " + Time.time.ToString("F3") + " finger " + finger +
                  " window " + window.localPosition.x.ToString("F3"));
    }
}
