using QuarnEngine;

/// Keeps its game object at one of nine anchor points of a camera's screen area plus an offset in
/// design pixels. Under a kit camera (an orthographic SkOrthoCamera on the followed camera's
/// object) it places the object in the camera's local space from the visible or design area;
/// under a plain camera in world space through the camera's screen-to-world conversion. Placed on
/// OnEnable, Start and LateUpdate.
public class SkScreenPin : MonoBehaviour
{
    public SkOrthoCamera legacyKitCamera;
    public Camera pinCamera;
    [System.NonSerialized] Camera cacheKey;
    [System.NonSerialized] SkOrthoCamera kitCamera;
    [System.NonSerialized] Transform cachedTransform;
    public int legacyAnchor = -1;
    public int anchor = 6;
    public bool useDesignArea;
    public Vector2 offset = Vector2.zero;

    public int GetAnchor()
    {
        if (legacyAnchor != -1)
        {
            int converted = legacyAnchor;
            if (converted >= 0 && converted <= 2)
                converted += 6;
            else if (converted >= 6 && converted <= 8)
                converted -= 6;
            anchor = converted;
            legacyAnchor = -1;
        }
        return anchor;
    }

    public void SetAnchor(int value) { anchor = value; }
    public Vector2 GetOffset() { return offset; }
    public void SetOffset(Vector2 value) { offset = value; }
    public bool GetPinToDesignArea() { return useDesignArea; }
    public void SetPinToDesignArea(bool value) { useDesignArea = value; }

    public Camera GetCamera()
    {
        if (legacyKitCamera != null)
        {
            pinCamera = legacyKitCamera.GetComponent<Camera>();
            legacyKitCamera = null;
        }
        return pinCamera;
    }

    public void SetCamera(Camera value)
    {
        pinCamera = value;
        cacheKey = null;
    }

    public SkOrthoCamera GetKitCamera()
    {
        Camera current = GetCamera();
        if (!ReferenceEquals(cacheKey, current))
        {
            kitCamera = current != null ? current.GetComponent<SkOrthoCamera>() : null;
            cacheKey = current;
        }
        return kitCamera;
    }

    public Transform GetTransform()
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        return cachedTransform;
    }

    void OnEnable() { Place(); }
    void Start() { Place(); }
    void LateUpdate() { Place(); }

    public void Place()
    {
        Camera cam = GetCamera();
        if (cam == null)
            return;
        float p = 1f;
        Transform t = GetTransform();
        Vector3 local = t.localPosition;
        SkOrthoCamera kit = GetKitCamera();
        if (kit != null && kit.settings.projection == SkProjection.Perspective)
            kit = null;
        Rect area;
        if (kit != null)
        {
            area = useDesignArea ? kit.designArea : kit.visibleArea;
            p = kit.UnitsPerPixelAt(1f);
        }
        else
        {
            area = new Rect(0f, 0f, cam.pixelWidth, cam.pixelHeight);
        }
        float left = area.x, right = area.x + area.width, centreX = (left + right) * 0.5f;
        float bottom = area.y, top = area.y + area.height, middleY = (bottom + top) * 0.5f;
        Vector3 point = Vector3.zero;
        int code = GetAnchor();
        if (code >= 0 && code <= 8)
        {
            int column = code % 3, row = code / 3;
            point = new Vector3(column == 0 ? left : column == 1 ? centreX : right, row == 0 ? bottom : row == 1 ? middleY : top, local.z);
        }
        Vector3 target = point + new Vector3(offset.x * p, offset.y * p, 0f);
        if (kit == null)
        {
            Vector3 world = cam.ScreenToWorldPoint(target);
            if (t.position != world)
                t.position = world;
        }
        else if (t.localPosition != target)
        {
            t.localPosition = target;
        }
    }
}
