using QuarnEngine;

/// A handler of a scroll area's change of position, given the area.
public delegate void SkUIScrolled(SkUIScrollableArea area);

/// Scrolls one content object along one axis behind a fixed window. A drag pulls the content
/// (with a rubber band past either end), after the release it glides on, slows down and springs
/// back into range. The position is published as a value from 0 (start) to 1 (end) through
/// `Scrolled` and a message to the message target. Content positions are handled in a flipped
/// frame F(p) = (-p.x, p.y, p.z) of the content's local position, so a growing value moves the
/// content towards -x or +y.
/// Presses, lifts and hovers come from `backgroundItem`; the per-frame step runs from the input
/// manager's pass only while a press is followed or the content moves.
public class SkUIScrollableArea : MonoBehaviour
{
    /// The axis a scroll area scrolls along.
    public enum ScrollAxis
    {
        /// The content moves along x (a growing value moves it towards -x).
        Horizontal = 0,
        /// The content moves along y (a growing value moves it towards +y).
        Vertical = 1,
    }

    /// The object that moves behind the window; an area needs one.
    public GameObject contentObject;
    /// The scrollbar that shows and sets the position, shown only while the content is longer than the window;
    /// may be null.
    public SkUIScrollbar scrollbar;
    /// The item whose presses drag the content and whose hovers take the mouse wheel; its message target gets
    /// the scroll message.
    public SkUIItem backgroundItem;
    /// The layout whose reshapes change the window's length along the axis; may be null.
    public SkUILayoutRect visibleAreaLayout;
    /// The layout group whose content size sets the content's length along the axis; may be null.
    public SkUILayoutGroup contentGroup;
    /// The method called on the message target, with the area, at each change of position; empty for none.
    public string scrollMessageName = "";
    /// Raised at each change of position, before the message is sent.
    public event SkUIScrolled Scrolled;
    /// The content's length along the axis, in the area's local units.
    public float contentLength = 1f;
    /// The window's length along the axis, in the area's local units.
    public float visibleAreaLength = 1f;
    /// The axis the content scrolls along (vertical unless set).
    public ScrollAxis axis = ScrollAxis.Vertical;
    /// Whether dragging on the background item scrolls the content.
    public bool dragScrollEnabled = true;
    /// Whether the mouse wheel scrolls the content while the pointer is over the background item.
    public bool wheelScrollEnabled = true;
    [System.NonSerialized] bool isPressed;
    [System.NonSerialized] bool isWheelSubscribed;
    [System.NonSerialized] Vector3 pressLocalPoint;
    [System.NonSerialized] Vector3 pressContentPosition;
    [System.NonSerialized] Vector3 contentTargetPosition;
    [System.NonSerialized] bool isMoving;
    [System.NonSerialized] Vector3 lastLocalPoint;
    [System.NonSerialized] float swipeVelocity;
    [System.NonSerialized] float snapVelocity;
    /// The position from 0 (start) to 1 (end); it leaves that range while a drag pulls past an end.
    public float value;

    static readonly Vector3[] unitCubeCorners =
    {
        new Vector3(-1f, -1f, -1f), new Vector3(1f, -1f, -1f), new Vector3(-1f, 1f, -1f), new Vector3(1f, 1f, -1f),
        new Vector3(-1f, -1f, 1f), new Vector3(1f, -1f, 1f), new Vector3(-1f, 1f, 1f), new Vector3(1f, 1f, 1f),
    };

    /// True while a press is followed or the content moves: the per-frame step has work.
    public bool NeedsFrames
    {
        get { return isPressed || isMoving; }
    }

    /// True while a drag has passed its threshold or the content glides or springs back.
    public bool IsMoving
    {
        get { return isMoving; }
    }

    static Vector3 Flip(Vector3 p)
    {
        return new Vector3(-p.x, p.y, p.z);
    }

    float Along(Vector3 p)
    {
        return axis == ScrollAxis.Horizontal ? p.x : p.y;
    }

    Vector3 WithAlong(Vector3 p, float along)
    {
        if (axis == ScrollAxis.Horizontal)
            p.x = along;
        else
            p.y = along;
        return p;
    }

    float Range
    {
        get { return contentLength - visibleAreaLength; }
    }

    /// The content's length along the axis.
    public float GetContentLength()
    {
        return contentLength;
    }

    /// Sets the content's length, keeping the content's offset (the start when nothing is left to scroll), and
    /// shows or hides the scrollbar.
    public void SetContentLength(float length)
    {
        ChangeLengths(contentLength, length, visibleAreaLength, visibleAreaLength);
    }

    /// The window's length along the axis.
    public float GetVisibleAreaLength()
    {
        return visibleAreaLength;
    }

    /// Sets the window's length, keeping the content's offset (the start when nothing is left to scroll), and
    /// shows or hides the scrollbar.
    public void SetVisibleAreaLength(float length)
    {
        ChangeLengths(contentLength, contentLength, visibleAreaLength, length);
    }

    /// The layout whose reshapes change the window's length.
    public SkUILayoutRect GetVisibleAreaLayout()
    {
        return visibleAreaLayout;
    }

    /// Sets the layout whose reshapes change the window's length, moving the reshape handler to it, enabled or not.
    public void SetVisibleAreaLayout(SkUILayoutRect layout)
    {
        if (layout == visibleAreaLayout)
            return;
        if (visibleAreaLayout != null)
            visibleAreaLayout.OnReshape -= HandleVisibleAreaReshape;
        visibleAreaLayout = layout;
        if (visibleAreaLayout != null)
            visibleAreaLayout.OnReshape += HandleVisibleAreaReshape;
    }

    /// The layout group whose content size sets the content's length.
    public SkUILayoutGroup GetContentGroup()
    {
        return contentGroup;
    }

    /// Sets the layout group whose content size sets the content's length, moving the layout-change handler to
    /// it, enabled or not.
    public void SetContentGroup(SkUILayoutGroup group)
    {
        if (group == contentGroup)
            return;
        if (contentGroup != null)
            contentGroup.OnLayoutChanged -= HandleContentLayoutChanged;
        contentGroup = group;
        if (contentGroup != null)
            contentGroup.OnLayoutChanged += HandleContentLayoutChanged;
    }

    // The window grows by the layout's change along the axis.
    void HandleVisibleAreaReshape(Vector3 dMin, Vector3 dMax)
    {
        SetVisibleAreaLength(visibleAreaLength + (axis == ScrollAxis.Horizontal ? dMax.x - dMin.x : dMax.y - dMin.y));
    }

    // The content is as long as the container's content along the axis.
    void HandleContentLayoutChanged()
    {
        if (contentGroup != null)
            SetContentLength(axis == ScrollAxis.Horizontal ? contentGroup.ContentSize.x : contentGroup.ContentSize.y);
    }

    /// The background item's message target, which gets the scroll message; null without a background item.
    public GameObject GetMessageTarget()
    {
        return backgroundItem == null ? null : backgroundItem.messageTarget;
    }

    /// Sets the background item's message target; nothing without a background item.
    public void SetMessageTarget(GameObject target)
    {
        if (backgroundItem != null && backgroundItem.messageTarget != target)
            backgroundItem.messageTarget = target;
    }

    /// The position from 0 (start) to 1 (end).
    public float GetValue()
    {
        return Mathf.Clamp01(value);
    }

    /// Moves the content to a position from 0 to 1 (clamped); a change raises Scrolled, ends a drag or glide
    /// and sends the scroll message, and the scrollbar follows.
    public void SetValue(float newValue)
    {
        newValue = Mathf.Clamp01(newValue);
        if (newValue != value)
        {
            value = newValue;
            RaiseScrolled();
            // A change from code ends a drag or glide.
            if (isPressed || isMoving)
                StopFrames();
            SendScrollMessage();
        }
        if (scrollbar != null)
            scrollbar.SetValueNoNotify(value);
        PlaceContent();
    }

    /// Moves the content to a position from 0 to 1 (clamped), with the scrollbar, raising nothing.
    public void SetValueNoNotify(float newValue)
    {
        value = Mathf.Clamp01(newValue);
        if (scrollbar != null)
            scrollbar.SetValueNoNotify(value);
        PlaceContent();
    }

    // The scrollbar shows exactly when the content is longer than the window.
    void UpdateScrollbarVisibility()
    {
        bool show = visibleAreaLength < contentLength;
        if (scrollbar != null && scrollbar.gameObject.activeSelf != show)
            SkUIControl.SetObjectActive(scrollbar.gameObject, show);
    }

    void HandleScrollbarChanged(SkUIScrollbar bar)
    {
        SetValue(bar.GetValue());
        isMoving = false;
        if (isPressed)
            HandleTouchLift();
    }

    void Start()
    {
        UpdateScrollbarVisibility();
    }

    void RaiseScrolled()
    {
        SkUIScrolled handlers = Scrolled;
        if (handlers != null)
            handlers(this);
    }

    void SendScrollMessage()
    {
        GameObject target = GetMessageTarget();
        if (target != null && !string.IsNullOrEmpty(scrollMessageName))
            target.SendMessage(scrollMessageName, this, SendMessageOptions.RequireReceiver);
    }

    void StartFrames()
    {
        SkUIInputManager.Instance.OnInputPassDone += InputPassDone;
    }

    void StopFrames()
    {
        SkUIInputManager manager = SkUIInputManager.InstanceIfExists;
        if (manager != null)
            manager.OnInputPassDone -= InputPassDone;
        isPressed = isMoving = false;
    }

    // The pointer of the background item's touch in the area's local space; false when no UI
    // camera sees the item, and the step is skipped.
    bool PointerLocalPoint(out Vector3 local)
    {
        Vector3 world;
        bool seen = SkUIInputManager.Instance.PointerWorldPoint(backgroundItem, out world);
        local = seen ? transform.InverseTransformPoint(world) : Vector3.zero;
        return seen;
    }

    void HandlePressStart()
    {
        if (!dragScrollEnabled || !(contentLength > visibleAreaLength))
            return;
        Vector3 local;
        if (!PointerLocalPoint(out local))
            return;
        if (!isPressed && !isMoving)
            StartFrames();
        PressAt(local);
    }

    void HandleTouchLift()
    {
        if (!dragScrollEnabled)
            return;
        if (isPressed && !isMoving)
        {
            SkUIInputManager manager = SkUIInputManager.InstanceIfExists;
            if (manager != null)
                manager.OnInputPassDone -= InputPassDone;
        }
        isPressed = false;
    }

    void InputPassDone()
    {
        Vector3 local;
        if (isPressed && PointerLocalPoint(out local) && DragTo(local) && backgroundItem != null)
            SkUIInputManager.Instance.CancelPressesBelow(backgroundItem);
        StepMotion();
        if (!isPressed && !isMoving)
            SkUIInputManager.Instance.OnInputPassDone -= InputPassDone;
    }

    void HandleHoverStart()
    {
        if (!wheelScrollEnabled || isWheelSubscribed)
            return;
        SkUIInputManager.Instance.OnScrollWheel += HandleWheel;
        isWheelSubscribed = true;
    }

    void HandleHoverEnd()
    {
        if (!isWheelSubscribed)
            return;
        SkUIInputManager.Instance.OnScrollWheel -= HandleWheel;
        isWheelSubscribed = false;
    }

    void HandleWheel(float w)
    {
        if (w > 0f)
        {
            if (scrollbar != null)
                scrollbar.ScrollBackStep();
            else
                SetValue(GetValue() - 0.1f);
        }
        else if (w < 0f)
        {
            if (scrollbar != null)
                scrollbar.ScrollForwardStep();
            else
                SetValue(GetValue() + 0.1f);
        }
    }

    void OnEnable()
    {
        if (scrollbar != null)
            scrollbar.ValueChanged += HandleScrollbarChanged;
        // The setters link the layouts whether enabled or not: take such a link out first, so that
        // each change is counted once.
        if (visibleAreaLayout != null)
        {
            visibleAreaLayout.OnReshape -= HandleVisibleAreaReshape;
            visibleAreaLayout.OnReshape += HandleVisibleAreaReshape;
        }
        if (contentGroup != null)
        {
            contentGroup.OnLayoutChanged -= HandleContentLayoutChanged;
            contentGroup.OnLayoutChanged += HandleContentLayoutChanged;
        }
        if (backgroundItem == null)
            return;
        backgroundItem.OnPressStart += HandlePressStart;
        backgroundItem.OnTouchLift += HandleTouchLift;
        backgroundItem.OnHoverStart += HandleHoverStart;
        backgroundItem.OnHoverEnd += HandleHoverEnd;
    }

    void PlaceContent()
    {
        Vector3 f = Flip(contentObject.transform.localPosition);
        float offset = Range * GetValue();
        if (offset < 0f)
            offset = 0f;
        contentObject.transform.localPosition = Flip(WithAlong(f, offset));
    }

    // Keeps the content's offset across a change of lengths; a zero range goes to the start.
    void ChangeLengths(float oldContent, float newContent, float oldVisible, float newVisible)
    {
        float newValue = newContent - newVisible == 0f ? 0f : (oldContent - oldVisible) * GetValue() / (newContent - newVisible);
        contentLength = newContent;
        visibleAreaLength = newVisible;
        UpdateScrollbarVisibility();
        SetValue(newValue);
    }

    // The press, drag and motion steps on area-local pointer points.
    internal void PressAt(Vector3 localPoint)
    {
        pressLocalPoint = localPoint;
        lastLocalPoint = localPoint;
        pressContentPosition = Flip(contentObject.transform.localPosition);
        contentTargetPosition = pressContentPosition;
        isPressed = true;
        swipeVelocity = 0f;
    }

    // The drag part of a frame: the pointer's place in area-local space. Answers true on the
    // frame the drag passes its threshold, when presses inside the content are to be cancelled.
    internal bool DragTo(Vector3 localPoint)
    {
        if (!isPressed)
            return false;
        Vector3 d = localPoint - pressLocalPoint;
        d.x = -d.x;
        float a = Along(d);
        swipeVelocity = axis == ScrollAxis.Horizontal ? -(localPoint.x - lastLocalPoint.x) : localPoint.y - lastLocalPoint.y;
        bool started = false;
        if (!isMoving && Mathf.Abs(a) > 0.02f)
        {
            isMoving = true;
            started = true;
        }
        if (isMoving)
        {
            Vector3 current = Flip(contentObject.transform.localPosition);
            Vector3 target = pressContentPosition + d;
            // Only the along-axis part follows the finger.
            contentTargetPosition = WithAlong(current, Along(target));
            lastLocalPoint = localPoint;
        }
        return started;
    }

    // The per-frame motion: the rubber band while pressed, else the glide and spring-back.
    internal void StepMotion()
    {
        if (!isMoving)
            return;
        float range = Range;
        if (!(range > 0f))
        {
            HoldAtStart();
            return;
        }
        float pos = Along(contentTargetPosition);
        if (isPressed)
        {
            if (pos < 0f)
            {
                pos = pos + (-pos / visibleAreaLength) / 2f;
                if (pos > 0f)
                    pos = 0f;
            }
            if (pos > range)
            {
                pos = pos - ((pos - range) / visibleAreaLength) / 2f;
                if (pos < range)
                    pos = range;
            }
        }
        else
        {
            float threshold = visibleAreaLength * 0.001f, dt = SkUIClock.deltaTime;
            if (pos < 0f || pos > range)
            {
                float target = pos < 0f ? 0f : range;
                pos = Mathf.SmoothDamp(pos, target, ref snapVelocity, 0.05f, float.PositiveInfinity, dt);
                if (Mathf.Abs(snapVelocity) < threshold)
                {
                    pos = target;
                    snapVelocity = 0f;
                }
                swipeVelocity = 0f;
            }
            else if (swipeVelocity != 0f)
            {
                pos += swipeVelocity * dt * 20f;
                swipeVelocity = Mathf.Abs(swipeVelocity) > threshold ? Mathf.Lerp(swipeVelocity, 0f, dt * 4f) : 0f;
            }
            else
            {
                isMoving = false;
            }
        }
        contentTargetPosition = WithAlong(contentTargetPosition, pos);
        float candidate = pos / range;
        if (candidate != value)
        {
            value = candidate;
            contentObject.transform.localPosition = Flip(contentTargetPosition);
            RaiseScrolled();
            SendScrollMessage();
        }
        if (scrollbar != null)
            scrollbar.SetValueNoNotify(Along(Flip(contentObject.transform.localPosition)) / range);
    }

    // Content no longer than the window has nowhere to go: value 0, the content at the start and
    // no glide (a drag still followed moves nothing until it lifts).
    void HoldAtStart()
    {
        swipeVelocity = 0f;
        snapVelocity = 0f;
        if (!isPressed)
            isMoving = false;
        contentTargetPosition = WithAlong(contentTargetPosition, 0f);
        contentObject.transform.localPosition = Flip(WithAlong(Flip(contentObject.transform.localPosition), 0f));
        if (value != 0f)
        {
            value = 0f;
            RaiseScrolled();
            SendScrollMessage();
        }
        if (scrollbar != null)
            scrollbar.SetValueNoNotify(0f);
    }

    internal void Lift()
    {
        isPressed = false;
    }

    void OnDisable()
    {
        if (scrollbar != null)
            scrollbar.ValueChanged -= HandleScrollbarChanged;
        if (visibleAreaLayout != null)
            visibleAreaLayout.OnReshape -= HandleVisibleAreaReshape;
        if (contentGroup != null)
            contentGroup.OnLayoutChanged -= HandleContentLayoutChanged;
        if (backgroundItem != null)
        {
            backgroundItem.OnPressStart -= HandlePressStart;
            backgroundItem.OnTouchLift -= HandleTouchLift;
            backgroundItem.OnHoverStart -= HandleHoverStart;
            backgroundItem.OnHoverEnd -= HandleHoverEnd;
        }
        SkUIInputManager manager = SkUIInputManager.InstanceIfExists;
        if (isWheelSubscribed && manager != null)
            manager.OnScrollWheel -= HandleWheel;
        isWheelSubscribed = false;
        if (isPressed || isMoving)
            StopFrames();
        swipeVelocity = 0f;
    }

    /// The content's length along the axis from the bounds of the meshes under the content
    /// object, in the content's own space and always covering its origin.
    public float ComputeContentExtent()
    {
        Vector3 min = new Vector3(float.MaxValue, float.MaxValue, float.MaxValue);
        Vector3 max = new Vector3(-float.MaxValue, -float.MaxValue, -float.MaxValue);
        Transform root = contentObject.transform;
        Widen(root, root.worldToLocalMatrix, ref min, ref max);
        if (min.x == float.MaxValue || max.x == -float.MaxValue)
        {
            Debug.LogError("Scroll area '" + gameObject.name + "': no mesh under the content to measure");
            return visibleAreaLength * 0.9f;
        }
        min = Vector3.Min(min, Vector3.zero);
        max = Vector3.Max(max, Vector3.zero);
        return axis == ScrollAxis.Vertical ? max.y - min.y : max.x - min.x;
    }

    static void Widen(Transform t, Matrix4x4 toContent, ref Vector3 min, ref Vector3 max)
    {
        MeshFilter filter = t.GetComponent<MeshFilter>();
        if (filter != null && filter.sharedMesh != null)
        {
            Bounds b = filter.sharedMesh.bounds;
            Matrix4x4 m = toContent * t.localToWorldMatrix;
            foreach (Vector3 k in unitCubeCorners)
            {
                Vector3 p = m.MultiplyPoint(b.center + Vector3.MultiplyComponents(b.extents, k));
                min = Vector3.Min(min, p);
                max = Vector3.Max(max, p);
            }
        }
        if (!t.gameObject.activeSelf)
            return;
        for (int i = 0; i < t.childCount; i++)
            Widen(t.GetChild(i), toContent, ref min, ref max);
    }
}
