using QuarnEngine;

/// On a camera: limits the camera's viewport to the screen rectangle between two marker objects as
/// another camera sees them, and sets its orthographic size so the content keeps its scale inside
/// that rectangle.
public class UIMarkerViewport : MonoBehaviour
{
    /// The camera the markers are seen by; null at wake-up takes the main camera.
    public Camera sourceCamera;
    /// The object at the viewport's top-left corner; without it the viewport is left alone.
    public Transform topLeftMarker;
    /// The object at the viewport's bottom-right corner; without it the viewport is left alone.
    public Transform bottomRightMarker;
    Camera ownCamera;
    /// The orthographic size the camera would have on the whole screen, scaled by the viewport's share of the screen's height (1 by default).
    public float fullSize = 1f;

    /// Finds the camera on the object, and the main camera when sourceCamera is null.
    public void Awake()
    {
        ownCamera = GetComponent<Camera>();
        if (sourceCamera == null)
            sourceCamera = Camera.main;
    }

    /// Sets the viewport and the orthographic size from where the markers are now. It runs after
    /// the update, so markers moved this frame are followed in the same frame.
    public void LateUpdate()
    {
        if (topLeftMarker == null || bottomRightMarker == null || sourceCamera == null || ownCamera == null)
            return;
        Vector3 a = sourceCamera.WorldToScreenPoint(topLeftMarker.position);
        Vector3 b = sourceCamera.WorldToScreenPoint(bottomRightMarker.position);
        float sw = Screen.width, sh = Screen.height;
        Rect r = new Rect(a.x / sw, b.y / sh, (b.x - a.x) / sw, (a.y - b.y) / sh);
        float size = fullSize * r.height;
        if (ownCamera.rect != r)
            ownCamera.rect = r;
        if (ownCamera.orthographicSize != size)
            ownCamera.orthographicSize = size;
    }
}
