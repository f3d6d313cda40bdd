using QuarnEngine;

/// Sits on a camera and moves it over a 2D view in screen units while the controls under it are
/// dragged (their UIViewDragRelay passes the messages on), with momentum after release on the
/// real-time clock, keeping the camera's view over the widgets under boundsRoot.
public class UIViewDragger : UIRealTimeBehaviour
{
    /// The transform whose widgets the camera's view must stay over; without it the dragger logs an error and switches itself off.
    public Transform boundsRoot;
    /// The camera moved; wake-up sets it to the camera on the same object, whatever it held.
    public Camera viewCamera;
    Transform ownTransform;
    UIScreenRoot screenRoot;
    /// How much of the drag each screen axis follows: 1 all of it, 0 none (1 1 by default).
    public Vector2 axisWeights = Vector2.one;
    /// How far a scroll-wheel turn pushes the camera along the axis weights; 0 (the default) ignores the wheel.
    public float wheelSensitivity;
    /// How the camera goes on after release and meets the bounds (GlideAndSpring by default).
    public DragInertia inertia = DragInertia.GlideAndSpring;
    /// Whether the first drag move after each press is dropped, the camera starting with the second (on by default).
    public bool smoothStart = true;
    /// How much of the drag's speed the glide after release keeps (35 by default).
    public float momentumFactor = 35f;
    bool pressed;
    Vector2 momentum = Vector2.zero;
    Bounds contentBounds;
    float wheelVelocity;
    bool dragStarted;

    /// The glide velocity built by the drag and the wheel, which the update spends and damps.
    public Vector2 Momentum { get { return momentum; } set { momentum = value; } }

    /// Takes the camera on the object; without boundsRoot it logs an error and switches the dragger off.
    public void Awake()
    {
        viewCamera = GetComponent<Camera>();
        ownTransform = transform;
        if (boundsRoot == null)
        {
            Debug.LogError(UIKitHelpers.DescribePath(gameObject) + UIKitNames.ViewDraggerNeedsBoundsMessage, this);
            enabled = false;
        }
    }

    /// Finds the screen root above, whose pixel ratio scales drag moves.
    public void Start()
    {
        screenRoot = UIKitHelpers.FindInSelfOrAncestors<UIScreenRoot>(gameObject);
    }

    void StopSpring()
    {
        SpringPosition sp = GetComponent<SpringPosition>();
        if (sp != null)
            sp.enabled = false;
    }

    /// How far the camera's view lies outside the widgets under boundsRoot as last measured, in world units; zero when inside or without widgets.
    public Vector3 ConstrainOffset()
    {
        if (boundsRoot == null || boundsRoot.childCount == 0)
            return Vector3.zero;
        Rect r = viewCamera.rect;
        float w = Screen.width, h = Screen.height;
        Vector3 bottomLeft = viewCamera.ScreenToWorldPoint(new Vector3(r.xMin * w, r.yMin * h, 0f));
        Vector3 topRight = viewCamera.ScreenToWorldPoint(new Vector3(r.xMax * w, r.yMax * h, 0f));
        Vector2 o = UIKitMath.OffsetToKeepInside(new Vector2(contentBounds.min.x, contentBounds.min.y),
                                                 new Vector2(contentBounds.max.x, contentBounds.max.y),
                                                 new Vector2(bottomLeft.x, bottomLeft.y), new Vector2(topRight.x, topRight.y));
        return new Vector3(o.x, o.y, 0f);
    }

    /// Brings the view back over the widgets, at once or by a real-time spring; whether it had to move.
    public bool ConstrainToBounds(bool immediate)
    {
        if (ownTransform == null || boundsRoot == null)
            return false;
        Vector3 offset = ConstrainOffset();
        if (!(offset.magnitude > 0f))
            return false;
        if (immediate)
        {
            ownTransform.position -= offset;
        }
        else
        {
            SpringPosition sp = SpringPosition.MoveTo(gameObject, ownTransform.position - offset, 13f);
            sp.inWorldSpace = true;
            sp.useRealTime = true;
        }
        return true;
    }

    /// On press, measures the widgets and stops the glide and any spring; on release with GlideAndSpring, springs the view back over them.
    public void Press(bool isPressed)
    {
        if (isPressed)
            dragStarted = false;
        if (boundsRoot == null)
            return;
        pressed = isPressed;
        if (isPressed)
        {
            contentBounds = UIKitMath.GetWidgetWorldBounds(boundsRoot);
            momentum = Vector2.zero;
            wheelVelocity = 0f;
            StopSpring();
        }
        else if (inertia == DragInertia.GlideAndSpring)
        {
            ConstrainToBounds(false);
        }
    }

    /// Moves the camera against a drag move in screen units (times the screen root's pixel ratio), weighted per axis, and adds it to the momentum; a drag stops the press from counting as a click.
    public void Drag(Vector2 delta)
    {
        if (smoothStart && !dragStarted)
        {
            dragStarted = true;
            return;
        }
        UICamera.MouseOrTouch pointer = UICamera.currentPointer;
        if (pointer != null)
            pointer.clickPolicy = UICamera.ClickPolicy.IfNotMoved;
        if (screenRoot != null)
            delta *= screenRoot.PixelRatio;
        Vector2 offset = new Vector2(-delta.x * axisWeights.x, -delta.y * axisWeights.y);
        ownTransform.localPosition += new Vector3(offset.x, offset.y, 0f);
        momentum = Vector2.Lerp(momentum, momentum + offset * (0.01f * momentumFactor), 0.67f);
        if (inertia != DragInertia.GlideAndSpring && ConstrainToBounds(true))
        {
            momentum = Vector2.zero;
            wheelVelocity = 0f;
        }
    }

    /// Adds a scroll-wheel turn to the wheel's push while the dragger is enabled and active, starting afresh when the direction changes.
    public void Scroll(float delta)
    {
        if (!enabled || !UIKitHelpers.IsActive(gameObject))
            return;
        if (Mathf.Sign(wheelVelocity) != Mathf.Sign(delta))
            wheelVelocity = 0f;
        wheelVelocity += delta * wheelSensitivity;
    }

    /// Glides the camera by the damped momentum on the real-time clock and keeps its view over the widgets, unless pressed.
    public void Update()
    {
        Step(AdvanceRealClock());
    }

    internal void Step(float delta)
    {
        if (pressed)
        {
            StopSpring();
            wheelVelocity = 0f;
        }
        else
        {
            momentum += axisWeights * (wheelVelocity * 20f);
            wheelVelocity = UIKitMath.SpringStep(wheelVelocity, 0f, 20f, delta);
            if (momentum.magnitude > 0.01f)
            {
                Vector2 step = UIKitMath.DampenVelocity(ref momentum, 9f, delta);
                ownTransform.localPosition += new Vector3(step.x, step.y, 0f);
                contentBounds = UIKitMath.GetWidgetWorldBounds(boundsRoot);
                if (!ConstrainToBounds(inertia == DragInertia.Stop))
                    StopSpring();
                return;
            }
            wheelVelocity = 0f;
        }
        UIKitMath.DampenVelocity(ref momentum, 9f, delta);
    }
}

/// Sits on a draggable control under a view dragger's camera and hands the control's press, drag
/// and wheel messages to the dragger, which gets no events of its own.
public class UIViewDragRelay : UIRealTimeBehaviour
{
    /// The dragger the messages go to; null at start takes the one on the object or above it.
    public UIViewDragger viewDragger;
    /// A component of older data on the dragger's object: at start it gives (or gets) that object's UIViewDragger and is then cleared.
    public Component legacyTarget;

    /// Finds the dragger: through legacyTarget when set, else on the object or above it.
    public void Start()
    {
        if (legacyTarget != null)
        {
            if (viewDragger == null)
            {
                viewDragger = legacyTarget.GetComponent<UIViewDragger>();
                if (viewDragger == null)
                    viewDragger = legacyTarget.gameObject.AddComponent<UIViewDragger>();
            }
            legacyTarget = null;
        }
        else if (viewDragger == null)
        {
            viewDragger = UIKitHelpers.FindInSelfOrAncestors<UIViewDragger>(gameObject);
        }
    }

    bool Live { get { return enabled && UIKitHelpers.IsActive(gameObject) && viewDragger != null; } }

    /// Hands a press or release to the dragger while the relay is enabled and active.
    public void OnPressStateChanged(bool pressed)
    {
        if (Live)
            viewDragger.Press(pressed);
    }

    /// Hands a drag move to the dragger while the relay is enabled and active.
    public void OnDragMoved(Vector2 delta)
    {
        if (Live)
            viewDragger.Drag(delta);
    }

    /// Hands a scroll-wheel turn to the dragger while the relay is enabled and active.
    public void OnScrollWheel(float delta)
    {
        if (Live)
            viewDragger.Scroll(delta);
    }
}
