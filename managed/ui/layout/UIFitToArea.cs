using QuarnEngine;

/// Sets its object's local scale every frame so the object covers an area: the clip region of a
/// panel (or the screen for an unclipped one), the area of a widget or the pixel rectangle of a
/// camera. Widgets take their pixel size from their scale, so a widget with this stretches to that
/// area; the style picks the axes that follow and whether the content keeps its aspect ratio.
public class UIFitToArea : MonoBehaviour
{
    public enum FitStyle
    {
        NoFit = 0, FitWidth = 1, FitHeight = 2, FitBoth = 3, SquareFromHeight = 4, CoverKeepRatio = 5, ContainKeepRatio = 6,
    }

    public Camera viewCamera;
    public UIWidget areaWidget;
    public UIDrawPanel areaPanel;
    Transform ownTransform;
    UIScreenRoot screenRoot;
    Animation ownAnimation;
    public FitStyle style = FitStyle.NoFit;
    public Vector2 relativeSize = Vector2.one;
    public Vector2 initialSize = Vector2.one;
    Rect area;

    public Rect Area { get { return area; } }

    public void Awake()
    {
        ownAnimation = GetComponent<Animation>();
        area = new Rect();
        ownTransform = transform;
    }

    public void Start()
    {
        if (viewCamera == null)
            viewCamera = UIKitHelpers.FindCameraForLayer(gameObject.layer);
        screenRoot = UIKitHelpers.FindInSelfOrAncestors<UIScreenRoot>(gameObject);
    }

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
