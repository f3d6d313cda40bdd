using QuarnEngine;

/// On a camera: limits the camera's viewport to the screen rectangle between two marker objects as
/// another camera sees them, and sets its orthographic size so the content keeps its scale inside
/// that rectangle.
public class UIMarkerViewport : MonoBehaviour
{
    public Camera sourceCamera;
    public Transform topLeftMarker;
    public Transform bottomRightMarker;
    Camera ownCamera;
    public float fullSize = 1f;

    public void Awake()
    {
        ownCamera = GetComponent<Camera>();
        if (sourceCamera == null)
            sourceCamera = Camera.main;
    }

    /// After the update, so markers moved this frame are followed in the same frame.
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
