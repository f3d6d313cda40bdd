using QuarnEngine;

// Keeps its object on a side of a rectangle: a clipping panel's area, the screen (a panel without
// clipping), a widget's rectangle or a UI camera's pixels. The vertical relative offset is divided
// by the main camera's orthographic size, so offsets are given in view heights of the game camera.
public class ScreenAnchorVariant : MonoBehaviour
{
    public const int BottomLeft = 0, Left = 1, TopLeft = 2, Top = 3, TopRight = 4, Right = 5, BottomRight = 6, Bottom = 7, Center = 8;

    // Platform codes whose pixel centres sit half a pixel off (with shader levels below 40).
    static readonly int[] HalfPixelPlatforms = { 2, 5, 7, 10 };

    public Camera uiCamera;
    public UIWidget widgetContainer;
    public UIDrawPanel panelContainer;
    public int side = Center;
    public bool halfPixelOffset = true;
    public Vector2 relativeOffset = Vector2.zero;

    Transform cachedTransform;
    Animation cachedAnimation;
    UIScreenRoot screenRoot;
    bool needsHalfPixelOffset;
    Rect rect;

    void Awake()
    {
        cachedTransform = transform;
        cachedAnimation = GetComponent<Animation>();
        rect = new Rect();
    }

    void Start()
    {
        screenRoot = RootAbove(gameObject);
        int platform = (int)Application.platform;
        needsHalfPixelOffset = System.Array.IndexOf(HalfPixelPlatforms, platform) >= 0 && SystemInfo.graphicsShaderLevel < 40;
        if (uiCamera == null)
            uiCamera = UIKitHelpers.FindCameraForLayer(gameObject.layer);
        Update();
    }

    static UIScreenRoot RootAbove(GameObject start)
    {
        for (Transform t = start.transform; t != null; t = t.parent)
        {
            UIScreenRoot root = t.GetComponent<UIScreenRoot>();
            if (root != null)
                return root;
        }
        return null;
    }

    void Update()
    {
        if (cachedAnimation != null && cachedAnimation.enabled && cachedAnimation.isPlaying)
            return;
        bool useCamera = false;
        if (panelContainer != null)
        {
            if (panelContainer.ClipMode != 0)
            {
                Vector4 clip = panelContainer.ClipRegion;
                rect = new Rect(clip.x - clip.z / 2f, clip.y - clip.w / 2f, clip.z, clip.w);
            }
            else
            {
                float s = screenRoot != null ? 0.5f * screenRoot.GetActiveHeight() / Screen.height : 0.5f;
                float w = Screen.width * s, h = Screen.height * s;
                rect = new Rect(-w, -h, 2f * w, 2f * h);
            }
        }
        else if (widgetContainer != null)
        {
            Transform t = widgetContainer.GetCachedTransform();
            Vector3 scale = t.localScale;
            Vector2 size = widgetContainer.LocalExtent();
            Vector2 offset = widgetContainer.GetPivotOffset();
            offset.y -= 1f;
            float w = size.x * scale.x, h = size.y * scale.y;
            Vector3 p = t.localPosition;
            rect = new Rect(p.x + offset.x * w, p.y + offset.y * h, w, h);
        }
        else if (uiCamera != null)
        {
            useCamera = true;
            rect = uiCamera.pixelRect;
        }
        else
            return;

        float cx = rect.x + rect.width / 2f, cy = rect.y + rect.height / 2f;
        Vector3 v = new Vector3(cx, cy, 0f);
        if (side != Center)
        {
            if (side == Right || side == TopRight || side == BottomRight)
                v.x = rect.x + rect.width;
            else if (side == Top || side == Bottom || side == Center)
                v.x = cx;
            else
                v.x = rect.x;
            if (side == Top || side == TopRight || side == TopLeft)
                v.y = rect.y + rect.height;
            else if (side == Left || side == Right || side == Center)
                v.y = cy;
            else
                v.y = rect.y;
        }
        Camera main = Camera.main;
        float viewHalfHeight = main != null ? main.orthographicSize : 1f;
        v.x += relativeOffset.x * rect.width;
        v.y += relativeOffset.y / viewHalfHeight * rect.height;

        Vector3 position;
        if (useCamera)
        {
            if (uiCamera.orthographic)
            {
                v.x = Mathf.Round(v.x);
                v.y = Mathf.Round(v.y);
                if (halfPixelOffset && needsHalfPixelOffset)
                {
                    v.x -= 0.5f;
                    v.y += 0.5f;
                }
            }
            v.z = uiCamera.WorldToScreenPoint(cachedTransform.position).z;
            position = uiCamera.ScreenToWorldPoint(v);
        }
        else
        {
            v.x = Mathf.Round(v.x);
            v.y = Mathf.Round(v.y);
            if (panelContainer != null)
                position = panelContainer.transform.TransformPoint(v);
            else if (widgetContainer.GetCachedTransform().parent != null)
                position = widgetContainer.GetCachedTransform().parent.TransformPoint(v);
            else
                position = v;
            position.z = cachedTransform.position.z;
        }
        if (cachedTransform.position != position)
            cachedTransform.position = position;
    }
}
