using QuarnEngine;

/// Sets its object's local scale every frame so the object covers an area: the clip region of a
/// panel (or the screen for an unclipped one), the area of a widget or the pixel rectangle of a
/// camera. Widgets take their pixel size from their scale, so a widget with this stretches to that
/// area; the style picks the axes that follow and whether the content keeps its aspect ratio.
public class UIFitToArea : MonoBehaviour
{
    /// Which axes of the scale follow the area, and how.
    public enum FitStyle
    {
        /// The scale is left alone.
        NoFit = 0,
        /// The x scale is the area's width times relativeSize.x.
        FitWidth = 1,
        /// The y scale is the area's height times relativeSize.y.
        FitHeight = 2,
        /// The x and y scales are the area's width and height times relativeSize.
        FitBoth = 3,
        /// The x and y scales both come from the area's height, times relativeSize.
        SquareFromHeight = 4,
        /// The content keeps initialSize's aspect ratio and covers the whole area.
        CoverKeepRatio = 5,
        /// The content keeps initialSize's aspect ratio and fits inside the area.
        ContainKeepRatio = 6,
    }

    /// The camera whose pixel rectangle is the area when neither a panel nor a widget is set; null at start takes the camera that draws the object's layer.
    public Camera viewCamera;
    /// The widget whose rectangle in its parent's space is the area when no panel is set.
    public UIWidget areaWidget;
    /// The panel whose clip region is the area (the whole screen, centred, for an unclipped one); it wins over the widget and the camera.
    public UIDrawPanel areaPanel;
    Transform ownTransform;
    UIScreenRoot screenRoot;
    Animation ownAnimation;
    /// How the scale follows the area; NoFit (the default) leaves it alone.
    public FitStyle style = FitStyle.NoFit;
    /// The share of the area's width and height the scale takes (1 1: the whole area); the two ratio-keeping styles ignore it.
    public Vector2 relativeSize = Vector2.one;
    /// The content's own width and height, whose ratio the two ratio-keeping styles keep.
    public Vector2 initialSize = Vector2.one;
    Rect area;

    /// The area last measured, in the space of its panel, widget parent or camera pixels.
    public Rect Area { get { return area; } }

    /// Finds the object's transform and legacy animation.
    public void Awake()
    {
        ownAnimation = GetComponent<Animation>();
        area = new Rect();
        ownTransform = transform;
    }

    /// Takes the camera of the object's layer when viewCamera is null, and the screen root above, to whose active height a camera's area is scaled.
    public void Start()
    {
        if (viewCamera == null)
            viewCamera = UIKitHelpers.FindCameraForLayer(gameObject.layer);
        screenRoot = UIKitHelpers.FindInSelfOrAncestors<UIScreenRoot>(gameObject);
    }

    /// Sets the local scale to fit the area, every frame, unless the style is NoFit or the object's animation plays.
    public void Update()
    {
        if (ownTransform == null)
            Awake();
        if ((ownAnimation != null && ownAnimation.isPlaying) || style == FitStyle.NoFit)
            return;
        float ratio = 1f;
        if (areaPanel != null)
        {
            if (areaPanel.ClipMode != UIClipMode.Unclipped)
            {
                Vector4 clip = areaPanel.ClipRegion;
                area = new Rect(clip.x - clip.z * 0.5f, clip.y - clip.w * 0.5f, clip.z, clip.w);
            }
            else
            {
                float sw = Screen.width, sh = Screen.height;
                area = new Rect(-sw * 0.5f, -sh * 0.5f, sw, sh);
            }
        }
        else if (areaWidget != null)
        {
            area = UIKitMath.WidgetAreaInParent(areaWidget);
        }
        else if (viewCamera != null)
        {
            area = viewCamera.pixelRect;
            if (screenRoot != null)
                ratio = screenRoot.PixelRatio;
        }
        else
        {
            return;
        }

        float w = area.width, h = area.height;
        if (ratio != 1f && h > 1f)
        {
            float f = screenRoot.GetActiveHeight() / h;
            w *= f;
            h *= f;
        }
        Vector3 current = ownTransform.localScale;
        Vector3 scale = current;
        float a = w / h;
        float c = initialSize.x / initialSize.y;
        switch (style)
        {
            case FitStyle.FitWidth:
                scale.x = relativeSize.x * w;
                break;
            case FitStyle.FitHeight:
                scale.y = relativeSize.y * h;
                break;
            case FitStyle.FitBoth:
                scale.x = relativeSize.x * w;
                scale.y = relativeSize.y * h;
                break;
            case FitStyle.SquareFromHeight:
                scale.x = relativeSize.x * h;
                scale.y = relativeSize.y * h;
                break;
            case FitStyle.CoverKeepRatio:
                if (c >= a || float.IsNaN(c))
                    FromHeight(ref scale, h);
                else
                    FromWidth(ref scale, w);
                break;
            case FitStyle.ContainKeepRatio:
                if (a >= c || float.IsNaN(c))
                    FromHeight(ref scale, h);
                else
                    FromWidth(ref scale, w);
                break;
        }
        if (scale != current)
            ownTransform.localScale = scale;
    }

    void FromHeight(ref Vector3 scale, float h)
    {
        scale.x = initialSize.x * h / initialSize.y;
        scale.y = h;
    }

    void FromWidth(ref Vector3 scale, float w)
    {
        scale.x = w;
        scale.y = initialSize.y * w / initialSize.x;
    }
}
