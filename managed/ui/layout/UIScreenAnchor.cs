using QuarnEngine;

/// The point of a reference area a UIScreenAnchor pins its object to: a corner, the middle of an
/// edge or the centre.
public enum AnchorPoint
{
    /// The bottom-left corner.
    BottomLeft = 0,
    /// The middle of the left edge.
    Left = 1,
    /// The top-left corner.
    TopLeft = 2,
    /// The middle of the top edge.
    Top = 3,
    /// The top-right corner.
    TopRight = 4,
    /// The middle of the right edge.
    Right = 5,
    /// The bottom-right corner.
    BottomRight = 6,
    /// The middle of the bottom edge.
    Bottom = 7,
    /// The centre.
    Center = 8,
}

/// Keeps its object pinned, every frame, to one of nine points (corners, edge midpoints, centre) of
/// a reference area: the visible area of a panel, the rectangle of a widget or the pixel rectangle
/// of a camera, plus an offset given as a fraction of the area's size. While the object's legacy
/// animation plays the position is left to the animation.
public class UIScreenAnchor : MonoBehaviour
{
    /// The camera whose pixel rectangle is the area when neither a panel nor a widget is set; null at start takes the camera that draws the object's layer.
    public Camera referenceCamera;
    /// The widget whose rectangle in its parent's space is the area when no panel is set.
    public UIWidget referenceWidget;
    /// The panel whose clip region is the area (the whole screen at the screen root's scale for an unclipped one); it wins over the widget and the camera.
    public UIDrawPanel referencePanel;
    Transform anchorTransform;
    Animation anchorAnimation;
    UIScreenRoot anchorRoot;
    bool platformHalfPixel;
    /// The point of the area the object is pinned to (the centre by default).
    public AnchorPoint anchorPoint = AnchorPoint.Center;
    /// Whether a point of an orthographic camera's area is moved by half a pixel on the platforms that need it with older shaders (none is this device; on by default).
    public bool useHalfPixel = true;
    /// An offset from the anchor point, as a fraction of the area's width and height.
    public Vector2 offsetFraction = Vector2.zero;
    Rect areaRect;

    /// The area last measured, in the space of its panel, widget parent or camera pixels.
    public Rect AreaRect { get { return areaRect; } }

    /// Finds the object's transform and legacy animation.
    public void Awake()
    {
        anchorTransform = transform;
        anchorAnimation = GetComponent<Animation>();
        areaRect = new Rect();
    }

    /// Finds the screen root above and the camera of the object's layer when referenceCamera is null, and pins the object at once.
    public void Start()
    {
        anchorRoot = UIKitHelpers.FindInSelfOrAncestors<UIScreenRoot>(gameObject);
        int platform = (int)Application.platform;
        platformHalfPixel = (platform == 2 || platform == 10 || platform == 5 || platform == 7) &&
                            SystemInfo.graphicsShaderLevel < 40;
        if (referenceCamera == null)
            referenceCamera = UIKitHelpers.FindCameraForLayer(gameObject.layer);
        Update();
    }

    /// Moves the object to the anchor point plus the offset (rounded to whole units, keeping its depth), every frame, unless its legacy animation plays.
    public void Update()
    {
        if (anchorTransform == null)
            Awake();
        if (anchorAnimation != null && anchorAnimation.enabled && anchorAnimation.isPlaying)
            return;
        bool cameraArea = false;
        if (referencePanel != null)
        {
            if (referencePanel.ClipMode == UIClipMode.Unclipped)
            {
                float sw = Screen.width, sh = Screen.height;
                float f = anchorRoot != null ? 0.5f * anchorRoot.GetActiveHeight() / sh : 0.5f;
                areaRect = new Rect(-sw * f, -sh * f, 2f * sw * f, 2f * sh * f);
            }
            else
            {
                Vector4 clip = referencePanel.ClipRegion;
                areaRect = new Rect(clip.x - clip.z * 0.5f, clip.y - clip.w * 0.5f, clip.z, clip.w);
            }
        }
        else if (referenceWidget != null)
        {
            areaRect = UIKitMath.WidgetAreaInParent(referenceWidget);
        }
        else if (referenceCamera != null)
        {
            cameraArea = true;
            areaRect = referenceCamera.pixelRect;
        }
        else
        {
            return;
        }

        Rect a = areaRect;
        Vector3 v = new Vector3(a.x + a.width * 0.5f, a.y + a.height * 0.5f, 0f);
        if (anchorPoint != AnchorPoint.Center)
        {
            if (anchorPoint == AnchorPoint.Right || anchorPoint == AnchorPoint.TopRight || anchorPoint == AnchorPoint.BottomRight)
                v.x = a.x + a.width;
            else if (anchorPoint != AnchorPoint.Top && anchorPoint != AnchorPoint.Bottom)
                v.x = a.x;
            if (anchorPoint == AnchorPoint.Top || anchorPoint == AnchorPoint.TopRight || anchorPoint == AnchorPoint.TopLeft)
                v.y = a.y + a.height;
            else if (anchorPoint != AnchorPoint.Left && anchorPoint != AnchorPoint.Right)
                v.y = a.y;
        }
        v.x += offsetFraction.x * a.width;
        v.y += offsetFraction.y * a.height;

        if (cameraArea)
        {
            if (referenceCamera.orthographic)
            {
                v.x = Mathf.Round(v.x);
                v.y = Mathf.Round(v.y);
                if (useHalfPixel && platformHalfPixel)
                {
                    v.x -= 0.5f;
                    v.y += 0.5f;
                }
            }
            v.z = referenceCamera.WorldToScreenPoint(anchorTransform.position).z;
            v = referenceCamera.ScreenToWorldPoint(v);
        }
        else
        {
            v.x = Mathf.Round(v.x);
            v.y = Mathf.Round(v.y);
            if (referencePanel != null)
                v = referencePanel.GetCachedTransform().TransformPoint(v);
            else if (referenceWidget.transform.parent != null)
                v = referenceWidget.transform.parent.TransformPoint(v);
            v.z = anchorTransform.position.z;
        }
        if (anchorTransform.position != v)
            anchorTransform.position = v;
    }
}
