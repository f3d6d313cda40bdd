using QuarnEngine;

/// Which way a scroll bar runs.
public enum ScrollBarOrientation
{
    /// Horizontal: a value of 0 puts the thumb at the left end.
    LeftToRight = 0,
    /// Vertical: a value of 0 puts the thumb at the top end.
    TopToBottom = 1,
}

/// Called by a scroll bar whose value or thumb size changed, with the bar itself.
public delegate void UIScrollBarHandler(UIScrollBar bar);
/// A callback without arguments, such as a scroll bar's release or a panel spring's arrival.
public delegate void UICallback();

/// Lays out a track widget and a thumb widget as a scroll bar: the thumb's length is a fraction of
/// the track and its place a value from 0 to 1. Pressing or dragging the track moves the thumb to
/// the pointer, dragging the thumb moves it with the pointer. Setters only mark the layout; the
/// next Update lays out.
public class UIScrollBar : MonoBehaviour
{
    UIWidget trackWidget;
    UIWidget thumbWidget;
    Transform ownTransform;
    Camera dragCamera;
    /// Called whenever ScrollFraction or ThumbFraction changes, by the pointer or a setter.
    public UIScrollBarHandler changedHandler;
    /// Called when the pointer lets go of the track or the thumb.
    public UICallback releasedHandler;
    ScrollBarOrientation orientation = ScrollBarOrientation.LeftToRight;
    bool valueFlipped;
    float scrollFraction;
    float thumbFraction = 1f;
    bool layoutPending;
    Vector2 thumbScreenPoint;

    /// The bar's transform, looked up once.
    public Transform OwnTransform
    {
        get
        {
            if (ownTransform == null)
                ownTransform = transform;
            return ownTransform;
        }
    }

    /// The camera pointer positions are read through: the one of the last press or drag, else the
    /// first camera that draws the bar's layer.
    public Camera DragCamera
    {
        get
        {
            if (dragCamera == null)
                dragCamera = UIKitHelpers.FindCameraForLayer(gameObject.layer);
            return dragCamera;
        }
    }

    /// The widget the thumb runs along; a press or drag on it (when it has a collider) moves the
    /// thumb to the pointer.
    public UIWidget TrackWidget
    {
        get { return trackWidget; }
        set
        {
            if (trackWidget == value)
                return;
            trackWidget = value;
            layoutPending = true;
        }
    }

    /// The widget that shows the value; a drag on it (when it has a collider) moves it with the
    /// pointer.
    public UIWidget ThumbWidget
    {
        get { return thumbWidget; }
        set
        {
            if (thumbWidget == value)
                return;
            thumbWidget = value;
            layoutPending = true;
        }
    }

    /// True while a change waits for the next Update to lay the bar out.
    public bool LayoutPending { get { return layoutPending; } }

    /// Which way the bar runs; a change also turns the track (and refits the colliders) when its
    /// long side lies the other way.
    public ScrollBarOrientation Orientation
    {
        get { return orientation; }
        set
        {
            if (orientation == value)
                return;
            orientation = value;
            layoutPending = true;
            if (trackWidget == null)
                return;
            Transform t = trackWidget.GetCachedTransform();
            Vector3 s = t.localScale;
            if ((value == ScrollBarOrientation.TopToBottom && s.y < s.x) ||
                (value == ScrollBarOrientation.LeftToRight && s.x < s.y))
            {
                t.localScale = new Vector3(s.y, s.x, s.z);
                RefreshLayout();
                if (trackWidget.GetComponent<Collider>() != null)
                    UIKitHelpers.FitTriggerCollider(trackWidget.gameObject);
                if (thumbWidget != null && thumbWidget.GetComponent<Collider>() != null)
                    UIKitHelpers.FitTriggerCollider(thumbWidget.gameObject);
            }
        }
    }

    /// When set, a value of 0 puts the thumb at the right or bottom end instead.
    public bool ValueFlipped
    {
        get { return valueFlipped; }
        set
        {
            if (valueFlipped == value)
                return;
            valueFlipped = value;
            layoutPending = true;
        }
    }

    /// The bar's value, kept in 0..1 (NaN sets 0): where the thumb sits along the track.
    public float ScrollFraction
    {
        get { return scrollFraction; }
        set { SetFraction(ref scrollFraction, value); }
    }

    /// The thumb's length as a share of the track, kept in 0..1 (NaN sets 0); 1 by default.
    public float ThumbFraction
    {
        get { return thumbFraction; }
        set { SetFraction(ref thumbFraction, value); }
    }

    // Clamps to 0..1 (NaN as 0); a changed value marks the layout and is reported.
    void SetFraction(ref float field, float value)
    {
        float v = UIKitMath.ClampFraction(value);
        if (field == v)
            return;
        field = v;
        layoutPending = true;
        if (changedHandler != null)
            changedHandler(this);
    }

    /// The alpha of the thumb (or the track without a thumb; 0 without both); setting it sets both
    /// widgets' alpha and switches each off below 0.001.
    public float Opacity
    {
        get
        {
            if (thumbWidget != null)
                return thumbWidget.Alpha;
            if (trackWidget != null)
                return trackWidget.Alpha;
            return 0f;
        }
        set
        {
            SetWidgetOpacity(thumbWidget, value);
            SetWidgetOpacity(trackWidget, value);
        }
    }

    static void SetWidgetOpacity(UIWidget w, float value)
    {
        if (w == null)
            return;
        w.Alpha = value;
        UIKitHelpers.SetSelfActive(w.gameObject, w.Alpha > 0.001f);
    }

    internal void Start()
    {
        if (trackWidget != null && trackWidget.GetComponent<Collider>() != null)
        {
            UIEventRelay relay = UIEventRelay.ForObject(trackWidget.gameObject);
            relay.PressChanged += HandleTrackPress;
            relay.DragMoved += HandleTrackDrag;
        }
        if (thumbWidget != null && thumbWidget.GetComponent<Collider>() != null)
        {
            UIEventRelay relay = UIEventRelay.ForObject(thumbWidget.gameObject);
            relay.PressChanged += HandleThumbPress;
            relay.DragMoved += HandleThumbDrag;
        }
        RefreshLayout();
    }

    /// Lays the bar out when a change is pending.
    public void Update()
    {
        if (layoutPending)
            RefreshLayout();
    }

    void HandleTrackPress(GameObject go, bool pressed)
    {
        dragCamera = UICamera.pointerCamera;
        SetFractionFromScreenPoint(UICamera.lastPointerPosition);
        if (!pressed && releasedHandler != null)
            releasedHandler();
    }

    void HandleTrackDrag(GameObject go, Vector2 delta)
    {
        dragCamera = UICamera.pointerCamera;
        SetFractionFromScreenPoint(UICamera.lastPointerPosition);
    }

    void HandleThumbPress(GameObject go, bool pressed)
    {
        if (pressed)
        {
            dragCamera = UICamera.pointerCamera;
            Bounds b = UIKitMath.GetWidgetWorldBounds(thumbWidget.GetCachedTransform());
            Camera cam = DragCamera;
            if (cam != null)
            {
                Vector3 s = cam.WorldToScreenPoint(b.center);
                thumbScreenPoint = new Vector2(s.x, s.y);
            }
        }
        else if (releasedHandler != null)
        {
            releasedHandler();
        }
    }

    void HandleThumbDrag(GameObject go, Vector2 delta)
    {
        dragCamera = UICamera.pointerCamera;
        Vector2 travel = UICamera.currentPointer != null ? UICamera.currentPointer.dragOffset : Vector2.zero;
        SetFractionFromScreenPoint(thumbScreenPoint + travel);
    }

    /// Sets the value from the screen point where it meets the bar's plane through DragCamera;
    /// nothing without a camera or a hit.
    public void SetFractionFromScreenPoint(Vector2 screenPoint)
    {
        Camera cam = DragCamera;
        if (cam == null)
            return;
        Transform t = OwnTransform;
        Plane plane = new Plane(t.rotation * Vector3.back, t.position);
        Ray ray = cam.ScreenPointToRay(new Vector3(screenPoint.x, screenPoint.y, 0f));
        float distance;
        if (!plane.Raycast(ray, out distance))
            return;
        Vector3 local = t.InverseTransformPoint(ray.GetPoint(distance));
        SetFractionFromLocalPoint(new Vector2(local.x, local.y));
    }

    Bounds BoundsInBar(UIWidget w)
    {
        UIAtlasSprite sprite = w as UIAtlasSprite;
        if (sprite != null)
            return UIKitMath.GetNineSliceInnerBoundsIn(OwnTransform, sprite);
        return UIKitMath.GetWidgetBoundsIn(OwnTransform, w.GetCachedTransform());
    }

    /// Sets the value from a point in the bar's local space, so that the thumb's centre lies on it
    /// along the track; nothing without both widgets.
    public void SetFractionFromLocalPoint(Vector2 p)
    {
        if (trackWidget == null || thumbWidget == null)
            return;
        Bounds track = BoundsInBar(trackWidget), thumb = BoundsInBar(thumbWidget);
        float v;
        if (orientation == ScrollBarOrientation.LeftToRight)
        {
            float travel = track.size.x - thumb.size.x;
            float start = track.center.x - travel * 0.5f;
            v = travel > 0f ? (p.x - start) / travel : 0f;
        }
        else
        {
            float travel = track.size.y - thumb.size.y;
            float start = track.center.y - travel * 0.5f;
            v = travel > 0f ? 1f - (p.y - start) / travel : 0f;
        }
        if (valueFlipped)
            v = 1f - v;
        ScrollFraction = v;
    }

    /// Places and sizes the thumb inside the track's borders from the value and the thumb fraction,
    /// snapping it to pixels between the ends.
    public void RefreshLayout()
    {
        layoutPending = false;
        if (trackWidget == null || thumbWidget == null)
            return;
        thumbFraction = Mathf.Clamp01(thumbFraction);
        scrollFraction = Mathf.Clamp01(scrollFraction);
        Vector4 b = trackWidget.EdgeInsets(), f = thumbWidget.EdgeInsets();
        Transform track = trackWidget.GetCachedTransform(), thumb = thumbWidget.GetCachedTransform();
        Vector3 ts = track.localScale;
        float w = Mathf.Max(0f, ts.x - b.x - b.z), h = Mathf.Max(0f, ts.y - b.y - b.w);
        float v = valueFlipped ? 1f - scrollFraction : scrollFraction;
        float thumbW, thumbH;
        if (orientation == ScrollBarOrientation.LeftToRight)
        {
            thumbW = w * thumbFraction;
            thumbH = h;
            trackWidget.Pivot = UIPivot.Left;
            thumbWidget.Pivot = UIPivot.Left;
            track.localPosition = Vector3.zero;
            thumb.localPosition = new Vector3(b.x - f.x + (w - thumbW) * v, 0f, 0f);
        }
        else
        {
            thumbW = w;
            thumbH = h * thumbFraction;
            trackWidget.Pivot = UIPivot.Top;
            thumbWidget.Pivot = UIPivot.Top;
            track.localPosition = Vector3.zero;
            thumb.localPosition = new Vector3(0f, -b.y + f.y - (h - thumbH) * v, 0f);
        }
        thumb.localScale = new Vector3(thumbW + f.x + f.z, thumbH + f.y + f.w, 1f);
        if (v > 0.001f && v < 0.999f)
            thumbWidget.SnapToPixels();
    }
}
