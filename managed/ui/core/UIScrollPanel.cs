using QuarnEngine;

/// How a scrolling panel keeps its content inside the clip region.
public enum ScrollDragMode
{
    /// The content is held inside the clip edges while dragged and while it glides.
    Clamped = 0,
    /// The same as Clamped: held inside the clip edges while dragged and while it glides.
    ClampedGlide = 1,
    /// The content may be pulled past the clip edges and springs back after the release.
    SpringBack = 2,
}

/// When a scrolling panel shows its scroll bars.
public enum ScrollBarVisibility
{
    /// Always shown.
    Always = 0,
    /// Shown while the content overflows the clip region on the bar's axis.
    WhenScrollable = 1,
    /// Shown while the content overflows and is being dragged or gliding.
    WhileMoving = 2,
}

/// Makes the contents of a clipped panel draggable: presses, drags and the wheel move the panel's
/// own transform while its clip centre moves the other way, so the window stays still on screen and
/// the content slides under it. After a release the content glides on with momentum that decays on
/// real time; content pulled past the clip edges comes back at once or by a spring. It drives up to
/// two scroll bars and follows them when the user moves one. Pointer input arrives through the
/// items' drag relays (UIPanelDragRelay).
public class UIScrollPanel : UIRealTimeBehaviour
{
    /// The scroll bar that shows and sets the horizontal position; none when null.
    public UIScrollBar horizontalBar;
    /// The scroll bar that shows and sets the vertical position; none when null.
    public UIScrollBar verticalBar;
    /// Called when a press on the content is released.
    public UICallback dragEndedCallback;
    Transform cachedTransform;
    UIDrawPanel clipPanel;
    /// When set, content moved past the clip edges is brought back inside (how, by dragMode); true
    /// by default.
    public bool keepContentInside = true;
    /// When set, the content can be dragged only when it reaches past the clip region.
    public bool dragOnlyIfOverflowing;
    /// How the content is kept inside the clip region; SpringBack by default.
    public ScrollDragMode dragMode = ScrollDragMode.SpringBack;
    /// When set, a drag starts from where it first moved rather than jumping by the pointer's move
    /// before that; true by default.
    public bool smoothStart = true;
    /// Multiplies a drag's move per axis in the panel's space: 0 locks an axis, (1, 0, 0) scrolls
    /// across only.
    public Vector3 axisWeights = Vector3.one;
    /// How far one step of the wheel pushes the content along axisWeights; 0 (the default) ignores
    /// the wheel.
    public float wheelSensitivity;
    /// How much of a drag's speed goes into the glide after the release; 35 by default.
    public float momentumFactor = 35f;
    /// The scroll position ResetScroll goes to, 0..1 on each axis: (0, 0) is the left and top.
    public Vector2 resetPosition = Vector2.zero;
    /// When set, the next late update resets the scroll position and clears it.
    public bool pendingReset;
    /// When set, content dragged past the clip edges moves half as far as the pointer; true by
    /// default.
    public bool rubberBandDrag = true;
    /// When the scroll bars are shown; hidden bars fade out (and in) on real time; WhenScrollable
    /// by default.
    public ScrollBarVisibility barVisibility = ScrollBarVisibility.WhenScrollable;
    Plane dragPlane;
    Vector3 lastDragPoint;
    bool pressed;
    Vector3 momentum = Vector3.zero;
    float wheelVelocity;
    Bounds contentBounds;
    bool boundsValid;
    bool canMove;
    bool ignoreBarEvents;
    int dragTouchId = -10;
    Vector2 startOffset = Vector2.zero;
    bool dragStarted;

    /// The draw panel on the same object, whose clip region the content moves under.
    public UIDrawPanel ClipPanel { get { return clipPanel; } }
    /// True while the content is pressed.
    public bool Pressed { get { return pressed; } }

    /// The glide's velocity in world units; setting it lets the content glide from the next frame.
    public Vector3 Momentum
    {
        get { return momentum; }
        set
        {
            momentum = value;
            canMove = true;
        }
    }

    void Awake()
    {
        cachedTransform = transform;
        clipPanel = GetComponent<UIDrawPanel>();
    }

    bool ClipsContent { get { return clipPanel != null && clipPanel.ClipMode != UIClipMode.Unclipped; } }

    Vector2 Softness
    {
        get { return clipPanel != null && clipPanel.ClipMode == UIClipMode.Feathered ? clipPanel.ClipFeather : Vector2.zero; }
    }

    /// The box around the content's widgets in the panel's local space, measured again after a
    /// press or a recalculation.
    public Bounds GetContentBounds()
    {
        if (!boundsValid)
        {
            contentBounds = UIKitMath.GetWidgetBoundsIn(cachedTransform, cachedTransform);
            boundsValid = true;
        }
        return contentBounds;
    }

    /// True when the content (with the feather) is wider than the clip region.
    public bool NeedsHorizontalScroll()
    {
        if (clipPanel == null)
            return false;
        return GetContentBounds().size.x + Softness.x * 2f > clipPanel.ClipRegion.z;
    }

    /// True when the content (with the feather) is taller than the clip region.
    public bool NeedsVerticalScroll()
    {
        if (clipPanel == null)
            return false;
        return GetContentBounds().size.y + Softness.y * 2f > clipPanel.ClipRegion.w;
    }

    /// True when the content can be dragged: always unless dragOnlyIfOverflowing, else when it
    /// reaches past the clip region on an axis the weights allow.
    public bool CanScroll()
    {
        if (!dragOnlyIfOverflowing)
            return true;
        if (clipPanel == null)
            clipPanel = GetComponent<UIDrawPanel>();
        if (clipPanel == null)
            return false;
        Vector4 clip = clipPanel.ClipRegion;
        Bounds b = GetContentBounds();
        // A clip size of 0 is the whole screen, so its half is half the screen, as the panel takes it.
        float hx = (clip.z == 0f ? Screen.width : clip.z) * 0.5f;
        float hy = (clip.w == 0f ? Screen.height : clip.w) * 0.5f;
        if (!Mathf.NearlyEqual(axisWeights.x, 0f) && (b.min.x < clip.x - hx || b.max.x > clip.x + hx))
            return true;
        if (Mathf.NearlyEqual(axisWeights.y, 0f))
            return false;
        return b.min.y < clip.y - hy || b.max.y > clip.y + hy;
    }

    /// Sets the bars' thumbs and values from where the clip region lies over the content;
    /// recalculate measures the content again first.
    public void UpdateScrollBars(bool recalculate)
    {
        if (clipPanel == null)
            return;
        if (horizontalBar == null && verticalBar == null)
        {
            if (recalculate)
                boundsValid = false;
            return;
        }
        if (recalculate)
        {
            boundsValid = false;
            canMove = CanScroll();
        }
        Bounds b = GetContentBounds();
        Vector2 min = new Vector2(b.min.x, b.min.y), max = new Vector2(b.max.x, b.max.y);
        Vector2 soft = Softness;
        min -= soft;
        max += soft;
        Vector4 clip = clipPanel.ClipRegion;
        // Across, the hidden parts are measured on the raw bounds; down, on the softened ones.
        if (horizontalBar != null && max.x > min.x)
        {
            float ext = clip.z * 0.5f;
            ShowOnBar(horizontalBar, (clip.x - ext) - b.min.x, b.max.x - ext - clip.x, max.x - min.x, false);
        }
        if (verticalBar != null && max.y > min.y)
        {
            float ext = clip.w * 0.5f;
            ShowOnBar(verticalBar, clip.y - ext - min.y, max.y - ext - clip.y, max.y - min.y, true);
        }
    }

    // The bar's thumb shows the visible share of the content, its value the hidden part before
    // the window (after it, for a bar whose value runs against the axis), without the bar's
    // change report moving the content again.
    void ShowOnBar(UIScrollBar bar, float before, float after, float size, bool fromTheEnd)
    {
        before = Mathf.Clamp01(before / size);
        after = Mathf.Clamp01(after / size);
        float sum = before + after;
        ignoreBarEvents = true;
        bar.ThumbFraction = 1f - sum;
        bar.ScrollFraction = sum > 0.001f ? (fromTheEnd ? 1f - before / sum : before / sum) : 0f;
        ignoreBarEvents = false;
    }

    /// Moves the clip region (and, when updateBars is not set, the content the other way) to the
    /// scroll position (x, y), 0..1 each, from the left and top; updateBars updates the bars.
    public void SetScrollPosition(float x, float y, bool updateBars)
    {
        StopSpring();
        if (clipPanel == null)
            return;
        Bounds b = GetContentBounds();
        if (b.min.x == b.max.x || b.min.y == b.max.y)
            return;
        Vector4 clip = clipPanel.ClipRegion;
        float hx = clip.z * 0.5f, hy = clip.w * 0.5f;
        float left = b.min.x + hx, right = b.max.x - hx, bottom = b.min.y + hy, top = b.max.y - hy;
        Vector2 soft = Softness;
        left -= soft.x;
        right += soft.x;
        bottom -= soft.y;
        top += soft.y;
        float ox = Mathf.Lerp(left, right, x);
        float oy = Mathf.Lerp(top, bottom, y);
        if (!updateBars)
        {
            Vector3 position = cachedTransform.localPosition;
            if (axisWeights.x != 0f)
                position.x += clip.x - ox;
            if (axisWeights.y != 0f)
                position.y += clip.y - oy;
            cachedTransform.localPosition = position;
        }
        clip.x = ox;
        clip.y = oy;
        clipPanel.ClipRegion = clip;
        if (updateBars)
            UpdateScrollBars(false);
    }

    /// Measures the content again and goes to resetPosition.
    public void ResetScroll()
    {
        boundsValid = false;
        SetScrollPosition(resetPosition.x, resetPosition.y, false);
        SetScrollPosition(resetPosition.x, resetPosition.y, true);
    }

    /// Moves the content by the offset in the parent's space and the clip region back by the same,
    /// then updates the bars.
    public void MoveBy(Vector3 offset)
    {
        cachedTransform.localPosition += offset;
        Vector4 clip = clipPanel.ClipRegion;
        clip.x -= offset.x;
        clip.y -= offset.y;
        clipPanel.ClipRegion = clip;
        UpdateScrollBars(false);
    }

    /// MoveBy with an offset given in world units.
    public void MoveByWorld(Vector3 offset)
    {
        Vector3 a = cachedTransform.InverseTransformPoint(offset);
        Vector3 o = cachedTransform.InverseTransformPoint(Vector3.zero);
        MoveBy(a - o);
    }

    Vector3 ContainmentOffset()
    {
        Bounds b = GetContentBounds();
        return clipPanel.ContainmentOffset(new Vector2(b.min.x, b.min.y), new Vector2(b.max.x, b.max.y));
    }

    /// Brings the content inside the clip region, at once (and stopping the glide) when instant is
    /// set or the mode is not SpringBack, else by a panel spring; false when it fits.
    public bool ConstrainToClip(bool instant)
    {
        if (clipPanel == null)
            return false;
        Vector3 offset = ContainmentOffset();
        if (!(offset.magnitude > 0.001f))
            return false;
        if (instant || dragMode != ScrollDragMode.SpringBack)
        {
            MoveBy(offset);
            momentum = Vector3.zero;
            wheelVelocity = 0f;
        }
        else
        {
            UIPanelSpring.MoveTo(clipPanel.gameObject, cachedTransform.localPosition + offset, 13f);
        }
        return true;
    }

    /// Stops the panel's spring, when it has one.
    public void StopSpring()
    {
        UIPanelSpring sp = GetComponent<UIPanelSpring>();
        if (sp != null)
            sp.enabled = false;
    }

    bool Live { get { return enabled && UIKitHelpers.IsActive(gameObject); } }

    /// A press (true) or release (false) on the content: a press stops the glide and the spring and
    /// starts a drag; a release springs the content back when asked and calls dragEndedCallback.
    public void HandlePress(bool isPressed)
    {
        if (smoothStart && isPressed)
        {
            dragStarted = false;
            startOffset = Vector2.zero;
        }
        if (!Live)
            return;
        if (!isPressed && dragTouchId == UICamera.currentPointerId)
            dragTouchId = -10;
        boundsValid = false;
        canMove = CanScroll();
        if (!canMove)
            return;
        pressed = isPressed;
        if (isPressed)
        {
            momentum = Vector3.zero;
            wheelVelocity = 0f;
            StopSpring();
            lastDragPoint = UICamera.lastRayHit.point;
            dragPlane = new Plane(cachedTransform.rotation * Vector3.back, lastDragPoint);
            return;
        }
        if (keepContentInside && ClipsContent && dragMode == ScrollDragMode.SpringBack)
            ConstrainToClip(false);
        if (dragEndedCallback != null)
            dragEndedCallback();
    }

    /// The current pointer's drag: moves the content by the pointer's move on the drag plane,
    /// weighted by axisWeights, and adds it to the glide's momentum.
    public void HandleDrag()
    {
        if (!Live || !canMove)
            return;
        UICamera.MouseOrTouch pointer = UICamera.currentPointer;
        if (dragTouchId == -10)
            dragTouchId = UICamera.currentPointerId;
        if (pointer != null)
            pointer.clickPolicy = UICamera.ClickPolicy.IfNotMoved;
        Vector2 position = pointer != null ? pointer.position : UICamera.lastPointerPosition;
        if (smoothStart && !dragStarted)
        {
            dragStarted = true;
            startOffset = pointer != null ? pointer.dragOffset : Vector2.zero;
        }
        Camera cam = UICamera.pointerCamera;
        if (cam == null)
            return;
        Vector2 screen = smoothStart ? position - startOffset : position;
        Ray ray = cam.ScreenPointToRay(new Vector3(screen.x, screen.y, 0f));
        float distance;
        if (!dragPlane.Raycast(ray, out distance))
            return;
        Vector3 p = ray.GetPoint(distance);
        Vector3 offset = p - lastDragPoint;
        lastDragPoint = p;
        if (offset.x != 0f || offset.y != 0f)
        {
            offset = cachedTransform.InverseTransformDirection(offset);
            offset.ScaleInPlace(axisWeights);
            offset = cachedTransform.TransformDirection(offset);
        }
        momentum = Vector3.Lerp(momentum, momentum + offset * (0.01f * momentumFactor), 0.67f);
        if (rubberBandDrag && ContainmentOffset().magnitude > 0.001f)
        {
            MoveByWorld(offset * 0.5f);
            momentum *= 0.5f;
        }
        else
        {
            MoveByWorld(offset);
        }
        if (keepContentInside && ClipsContent && dragMode != ScrollDragMode.SpringBack)
            ConstrainToClip(true);
    }

    /// A wheel step: adds delta times wheelSensitivity to the wheel's push, dropping a push the
    /// other way first.
    public void HandleScroll(float delta)
    {
        if (!Live || wheelSensitivity == 0f)
            return;
        StopSpring();
        canMove = CanScroll();
        if (Mathf.Sign(wheelVelocity) != Mathf.Sign(delta))
            wheelVelocity = 0f;
        wheelVelocity += delta * wheelSensitivity;
    }

    void Start()
    {
        UpdateScrollBars(true);
        if (horizontalBar != null)
        {
            horizontalBar.changedHandler += OnHorizontalBarChanged;
            horizontalBar.Opacity = barVisibility == ScrollBarVisibility.Always || NeedsHorizontalScroll() ? 1f : 0f;
        }
        if (verticalBar != null)
        {
            verticalBar.changedHandler += OnVerticalBarChanged;
            verticalBar.Opacity = barVisibility == ScrollBarVisibility.Always || NeedsVerticalScroll() ? 1f : 0f;
        }
    }

    /// Moves the content to the bars' values when the user moves the horizontal bar.
    public void OnHorizontalBarChanged(UIScrollBar bar) { FollowBars(); }
    /// Moves the content to the bars' values when the user moves the vertical bar.
    public void OnVerticalBarChanged(UIScrollBar bar) { FollowBars(); }

    void FollowBars()
    {
        if (ignoreBarEvents)
            return;
        SetScrollPosition(horizontalBar != null ? horizontalBar.ScrollFraction : 0f,
                          verticalBar != null ? verticalBar.ScrollFraction : 0f, false);
    }

    /// The panel's frame on real time: fades the bars, applies a pending reset, and glides the
    /// content by its momentum and the wheel's push, keeping it inside when asked.
    public void LateUpdate()
    {
        Step(AdvanceRealClock());
    }

    // One frame of bar fading, momentum glide and wheel decay over a real-time delta.
    internal void Step(float dt)
    {
        if (clipPanel != null && clipPanel.MaterialsPending)
            UpdateScrollBars(true);
        if (pendingReset)
        {
            // The whole reset: the content moves with the clip, not the clip alone.
            pendingReset = false;
            ResetScroll();
        }
        if (!Application.isPlaying)
            return;
        if (barVisibility != ScrollBarVisibility.Always)
        {
            bool showH = false, showV = false;
            if (!(barVisibility == ScrollBarVisibility.WhileMoving && dragTouchId == -10 && momentum.magnitude <= 0.01f))
            {
                showV = NeedsVerticalScroll();
                showH = NeedsHorizontalScroll();
            }
            FadeBar(horizontalBar, showH, dt);
            FadeBar(verticalBar, showV, dt);
        }
        if (canMove && !pressed)
        {
            momentum -= axisWeights * (wheelVelocity * 0.05f);
            if (momentum.magnitude > 0.0001f)
            {
                wheelVelocity = UIKitMath.SpringStep(wheelVelocity, 0f, 20f, dt);
                Vector3 offset = UIKitMath.DampenVelocity(ref momentum, 9f, dt);
                MoveByWorld(offset);
                if (keepContentInside && ClipsContent)
                    ConstrainToClip(false);
                return;
            }
            wheelVelocity = 0f;
            momentum = Vector3.zero;
        }
        else
        {
            wheelVelocity = 0f;
        }
        UIKitMath.DampenVelocity(ref momentum, 9f, dt);
    }

    static void FadeBar(UIScrollBar bar, bool shown, float dt)
    {
        if (bar == null)
            return;
        float before = bar.Opacity;
        float a = Mathf.Clamp01(before + (shown ? dt * 6f : -dt * 3f));
        if (a != before)
            bar.Opacity = a;
    }
}
