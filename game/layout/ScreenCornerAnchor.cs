using QuarnEngine;

// Keeps its object at a fixed pixel offset from a corner of the screen.
public class ScreenCornerAnchor : MonoBehaviour
{
    public const string NoCameraWarning = "ScreenCornerAnchor: no camera to anchor to";

    public Camera anchorCamera;
    // 0 top right, 1 bottom right, 2 bottom left, 3 top left.
    public int corner;
    public Vector2 offset;
    public Rect pixelRect;
    public float width;
    public float height;
    public Vector2 centreOfRect;
    public Vector3 screenPosition;
    public Vector3 targetPoint;

    void Start()
    {
        if (anchorCamera == null)
            anchorCamera = Camera.main;
        if (anchorCamera == null)
        {
            Debug.LogWarning(NoCameraWarning);
            enabled = false;
            return;
        }
        Reapply();
    }

    Vector2 CornerPoint(int which)
    {
        switch (which)
        {
            case 0: return new Vector2(width, height);
            case 1: return new Vector2(width, 0f);
            case 2: return Vector2.zero;
            default: return new Vector2(0f, height);
        }
    }

    public void CaptureAnchor()
    {
        if (anchorCamera == null)
            return;
        pixelRect = anchorCamera.pixelRect;
        centreOfRect = new Vector2(pixelRect.x + pixelRect.width / 2f, pixelRect.y + pixelRect.height / 2f);
        width = pixelRect.width;
        height = pixelRect.height;
        screenPosition = anchorCamera.WorldToScreenPoint(transform.position);
        Vector3 s = screenPosition;
        if (s.x >= centreOfRect.x && s.y >= centreOfRect.y)
            corner = 0;
        else if (s.x >= centreOfRect.x)
            corner = 1;
        else if (s.y < centreOfRect.y)
            corner = 2;
        else
            corner = 3;
        Vector2 point = CornerPoint(corner);
        offset = new Vector2(s.x - point.x, s.y - point.y);
    }

    public void Reapply()
    {
        if (anchorCamera == null)
            return;
        pixelRect = anchorCamera.pixelRect;
        width = pixelRect.width;
        height = pixelRect.height;
        screenPosition = anchorCamera.WorldToScreenPoint(transform.position);
        Vector2 point = CornerPoint(corner) + offset;
        targetPoint = new Vector3(point.x, point.y, screenPosition.z);
        Vector3 world = anchorCamera.ScreenToWorldPoint(targetPoint);
        if (anchorCamera.orthographic)
            world = new Vector3(Mathf.Round(world.x), Mathf.Round(world.y), world.z);
        transform.position = world;
    }
}
