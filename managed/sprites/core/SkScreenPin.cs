using QuarnEngine;

/// Keeps its game object at one of nine anchor points of a camera's screen area plus an offset in
/// design pixels. Under a kit camera (an orthographic SkOrthoCamera on the followed camera's
/// object) it places the object in the camera's local space from the visible or design area;
/// under a plain camera in world space through the camera's screen-to-world conversion. Placed on
/// OnEnable, Start and LateUpdate.
public class SkScreenPin : MonoBehaviour
{
    /// The kit camera older data names; its Camera moves to pinCamera on first use.
    public SkOrthoCamera legacyKitCamera;
    /// The camera whose screen area the object is kept in.
    public Camera pinCamera;
    [System.NonSerialized] Camera cacheKey;
    [System.NonSerialized] SkOrthoCamera kitCamera;
    [System.NonSerialized] Transform cachedTransform;
    /// The anchor in the older numbering (rows counted from the top), moved to anchor on first use; -1
    /// for none.
    public int legacyAnchor = -1;
    /// Which of the area's nine points the object is kept at: column code % 3 (left, centre, right) and
    /// row code / 3 (bottom, middle, top); 6, the top left, when added.
    public int anchor = 6;
    /// Whether a kit camera's design area is used, not its visible area.
    public bool useDesignArea;
    /// The shift from the anchor point, in design pixels under a kit camera, in screen pixels under a
    /// plain one.
    public Vector2 offset = Vector2.zero;

    /// The anchor code, converting one of the older numbering first.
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

    /// Sets the anchor code; the object moves at the next placing.
    public void SetAnchor(int value) { anchor = value; }
    /// The shift from the anchor point.
    public Vector2 GetOffset() { return offset; }
    /// Sets the shift from the anchor point; the object moves at the next placing.
    public void SetOffset(Vector2 value) { offset = value; }
    /// Whether a kit camera's design area is used.
    public bool GetPinToDesignArea() { return useDesignArea; }
    /// Sets whether a kit camera's design area is used, not its visible area.
    public void SetPinToDesignArea(bool value) { useDesignArea = value; }

    /// The camera followed, taking it from the older kit camera field first.
    public Camera GetCamera()
    {
        if (legacyKitCamera != null)
        {
            pinCamera = legacyKitCamera.GetComponent<Camera>();
            legacyKitCamera = null;
        }
        return pinCamera;
    }

    /// Follows that camera from now on.
    public void SetCamera(Camera value)
    {
        pinCamera = value;
        cacheKey = null;
    }

    /// The kit camera on the followed camera's object, or null.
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

    /// The object's transform, looked up once.
    public Transform GetTransform()
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        return cachedTransform;
    }

    void OnEnable() { Place(); }
    void Start() { Place(); }
    void LateUpdate() { Place(); }

    /// Moves the object to the anchor point plus the offset: in the camera's local space under an
    /// orthographic kit camera, else in world space at its own local depth from the camera; nothing
    /// happens without a camera.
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
