using QuarnEngine;

public enum AnchorPoint
{
    BottomLeft = 0, Left = 1, TopLeft = 2, Top = 3, TopRight = 4, Right = 5, BottomRight = 6, Bottom = 7, Center = 8,
}

/// Keeps its object pinned, every frame, to one of nine points (corners, edge midpoints, centre) of
/// a reference area: the visible area of a panel, the rectangle of a widget or the pixel rectangle
/// of a camera, plus an offset given as a fraction of the area's size. While the object's legacy
/// animation plays the position is left to the animation.
public class UIScreenAnchor : MonoBehaviour
{
    public Camera referenceCamera;
    public UIWidget referenceWidget;
    public UIDrawPanel referencePanel;
    Transform anchorTransform;
    Animation anchorAnimation;
    UIScreenRoot anchorRoot;
    bool platformHalfPixel;
    public AnchorPoint anchorPoint = AnchorPoint.Center;
    public bool useHalfPixel = true;
    public Vector2 offsetFraction = Vector2.zero;
    Rect areaRect;

    public Rect AreaRect { get { return areaRect; } }

    public void Awake()
    {
        anchorTransform = transform;
        anchorAnimation = GetComponent<Animation>();
        areaRect = new Rect();
    }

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
