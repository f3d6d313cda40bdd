using QuarnEngine;

/// A small box of text shown at the pointer. The enabled box is the current one; any code shows or
/// hides a text in it with ShowHint. The backdrop is sized round the text, the box is kept on the
/// screen, and its widgets fade in and out (squared alpha), optionally growing into place.
public class UIHintBox : MonoBehaviour
{
    /// The hint box enabled last, which ShowHint uses; null while none is enabled.
    public static UIHintBox current;

    /// The camera the box is placed for; null at start takes the camera that draws its layer, and without one the box is placed in screen pixels about the centre.
    public Camera viewCamera;
    /// The label that shows the hint; without it every hint hides the box.
    public UITextLabel hintLabel;
    /// The widget sized round the text, with the label's margins on every side; null for none.
    public UIWidget backdrop;
    /// The box's transform, taken at start; not saved.
    [System.NonSerialized] public Transform ownTransform;
    /// The widgets of the box (the object and all its children) faded together, found at start; not saved.
    [System.NonSerialized] public UIWidget[] fadedWidgets;
    /// How fast the box fades in and out: the share of the way covered in a second (10 by default).
    public float fadeSpeed = 10f;
    /// Whether the box also grows from 1.5 times its size and slides into place as it fades in (on by default).
    public bool scaleTransition = true;
    /// The alpha the box fades toward: 1 while a hint shows, 0 otherwise; not saved.
    [System.NonSerialized] public float targetAlpha;
    /// How far the fade has got, 0 to 1; the widgets' alpha is its square; not saved.
    [System.NonSerialized] public float currentAlpha;
    /// Where the box sits, in its parent's space, once faded in; not saved.
    [System.NonSerialized] public Vector3 anchorPosition = Vector3.zero;
    /// The backdrop's size round the text, in the box's parent units; not saved.
    [System.NonSerialized] public Vector3 contentSize = Vector3.zero;

    /// Shows a text in the current hint box at the pointer, or hides it for null or empty; nothing without a current box.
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

    /// Sets the alpha of every faded widget.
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

    /// Shows a text at the pointer, sizing the backdrop round it and keeping the box on the screen, or starts hiding the box for null or empty.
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
