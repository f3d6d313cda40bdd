using QuarnEngine;

/// A small box of text shown at the pointer. The enabled box is the current one; any code shows or
/// hides a text in it with ShowHint. The backdrop is sized round the text, the box is kept on the
/// screen, and its widgets fade in and out (squared alpha), optionally growing into place.
public class UIHintBox : MonoBehaviour
{
    public static UIHintBox current;

    public Camera viewCamera;
    public UITextLabel hintLabel;
    public UIWidget backdrop;
    [System.NonSerialized] public Transform ownTransform;
    [System.NonSerialized] public UIWidget[] fadedWidgets;
    public float fadeSpeed = 10f;
    public bool scaleTransition = true;
    [System.NonSerialized] public float targetAlpha;
    [System.NonSerialized] public float currentAlpha;
    [System.NonSerialized] public Vector3 anchorPosition = Vector3.zero;
    [System.NonSerialized] public Vector3 contentSize = Vector3.zero;

    public static void ShowHint(string text)
    {
        if (current != null)
            current.SetHintText(text);
    }

    void OnEnable() { current = this; }

    void OnDisable() { current = null; }

    void Start()
    {
        ownTransform = transform;
        fadedWidgets = GetComponentsInChildren<UIWidget>();
        anchorPosition = ownTransform.localPosition;
        contentSize = ownTransform.localScale;
        if (viewCamera == null)
            viewCamera = UIKitHelpers.FindCameraForLayer(gameObject.layer);
        SetAllAlpha(0f);
    }

    public void SetAllAlpha(float alpha)
    {
        if (fadedWidgets == null)
            return;
        foreach (UIWidget w in fadedWidgets)
        {
            if (w == null)
                continue;
            Color c = w.Color;
            c.a = alpha;
            w.Color = c;
        }
    }

    public void SetHintText(string text)
    {
        if (hintLabel == null || string.IsNullOrEmpty(text))
        {
            targetAlpha = 0f;
            return;
        }
        if (ownTransform == null)
            ownTransform = transform;
        targetAlpha = 1f;
        hintLabel.Text = text;
        anchorPosition = Input.mousePosition;
        if (backdrop != null)
        {
            Transform lt = hintLabel.GetCachedTransform();
            Vector3 p = lt.localPosition, s = lt.localScale;
            Vector4 e = backdrop.EdgeInsets();
            Vector2 extent = hintLabel.LocalExtent();
            contentSize = new Vector3(extent.x * s.x + (e.x + e.z) + (p.x - e.x) * 2f,
                                      extent.y * s.y + (e.y + e.w) + (-p.y - e.y) * 2f, 1f);
            backdrop.GetCachedTransform().localScale = contentSize;
        }
        float width = Screen.width, height = Screen.height;
        if (viewCamera == null)
        {
            if (width < anchorPosition.x + contentSize.x)
                anchorPosition.x = width - contentSize.x;
            if (anchorPosition.y - contentSize.y < 0f)
                anchorPosition.y = contentSize.y;
            anchorPosition.x -= width * 0.5f;
            anchorPosition.y -= height * 0.5f;
            return;
        }
        anchorPosition.x = width > 0f ? Mathf.Clamp01(anchorPosition.x / width) : 0f;
        anchorPosition.y = height > 0f ? Mathf.Clamp01(anchorPosition.y / height) : 0f;
        Transform parent = ownTransform.parent;
        float lossyY = parent != null ? parent.lossyScale.y : 1f;
        float f = lossyY != 0f ? viewCamera.orthographicSize / lossyY : 0f;
        float k = f != 0f ? height * 0.5f / f : 0f;
        float ex = width > 0f ? k * contentSize.x / width : 0f;
        float ey = height > 0f ? k * contentSize.y / height : 0f;
        anchorPosition.x = Mathf.Min(anchorPosition.x, 1f - ex);
        anchorPosition.y = Mathf.Max(anchorPosition.y, ey);
        ownTransform.position = viewCamera.ViewportToWorldPoint(anchorPosition);
        Vector3 local = ownTransform.localPosition;
        local.x = Mathf.Round(local.x);
        local.y = Mathf.Round(local.y);
        anchorPosition = local;
        ownTransform.localPosition = local;
    }

    void Update()
    {
        Step(Time.deltaTime);
    }

    /// One frame of the fade, over dt seconds.
    public void Step(float dt)
    {
        if (currentAlpha == targetAlpha)
            return;
        currentAlpha = Mathf.Lerp(currentAlpha, targetAlpha, dt * fadeSpeed);
        if (Mathf.Abs(currentAlpha - targetAlpha) < 0.001f)
            currentAlpha = targetAlpha;
        SetAllAlpha(currentAlpha * currentAlpha);
        if (scaleTransition && ownTransform != null)
        {
            Vector3 offset = contentSize * 0.25f;
            offset.y = -offset.y;
            ownTransform.localPosition = Vector3.Lerp(anchorPosition - offset, anchorPosition, currentAlpha);
            ownTransform.localScale = Vector3.one * (1.5f - currentAlpha * 0.5f);
        }
    }
}
