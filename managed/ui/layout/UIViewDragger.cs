using QuarnEngine;

/// Sits on a camera and moves it over a 2D view in screen units while the controls under it are
/// dragged (their UIViewDragRelay passes the messages on), with momentum after release on the
/// real-time clock, keeping the camera's view over the widgets under boundsRoot.
public class UIViewDragger : UIRealTimeBehaviour
{
    public Transform boundsRoot;
    public Camera viewCamera;
    Transform ownTransform;
    UIScreenRoot screenRoot;
    public Vector2 axisWeights = Vector2.one;
    public float wheelSensitivity;
    public DragInertia inertia = DragInertia.GlideAndSpring;
    public bool smoothStart = true;
    public float momentumFactor = 35f;
    bool pressed;
    Vector2 momentum = Vector2.zero;
    Bounds contentBounds;
    float wheelVelocity;
    bool dragStarted;

    public Vector2 Momentum { get { return momentum; } set { momentum = value; } }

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

    public void Scroll(float delta)
    {
        if (!enabled || !UIKitHelpers.IsActive(gameObject))
            return;
        if (Mathf.Sign(wheelVelocity) != Mathf.Sign(delta))
            wheelVelocity = 0f;
        wheelVelocity += delta * wheelSensitivity;
    }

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
    public UIViewDragger viewDragger;
    public Component legacyTarget;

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

    public void OnPressStateChanged(bool pressed)
    {
        if (Live)
            viewDragger.Press(pressed);
    }

    public void OnDragMoved(Vector2 delta)
    {
        if (Live)
            viewDragger.Drag(delta);
    }

    public void OnScrollWheel(float delta)
    {
        if (Live)
            viewDragger.Scroll(delta);
    }
}
