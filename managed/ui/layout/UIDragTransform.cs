using QuarnEngine;

/// How a dragged thing moves after release and meets its limits: Stop (no momentum from drags,
/// limits applied at once), Glide (momentum, limits applied at once) or GlideAndSpring (momentum,
/// no limits while dragging, a spring brings it back on release).
public enum DragInertia
{
    /// No momentum from drags; the limits apply at once.
    Stop = 0,
    /// Momentum after release; the limits apply at once.
    Glide = 1,
    /// Momentum after release, no limits while dragging, and a spring brings it back inside on release.
    GlideAndSpring = 2,
}

/// Sits on a control and moves another transform (a window, say) along a plane in world space
/// while the control is dragged, with momentum after release on the real-time clock, and can keep
/// the moved widgets inside the clipping panel that contains them.
public class UIDragTransform : UIRealTimeBehaviour
{
    /// The transform the drag moves (a window, say); null leaves drags unanswered.
    public Transform movedTransform;
    /// The panel whose clip region the moved widgets are kept inside; null is filled with the panel above movedTransform when one is needed.
    public UIDrawPanel limitPanel;
    /// How much of the drag each axis of movedTransform's local space follows: 1 all of it, 0 none (1 1 1 by default).
    public Vector3 axisWeights = Vector3.one;
    /// How far a scroll-wheel turn pushes the moved transform along the axis weights; 0 (the default) ignores the wheel.
    public float wheelSensitivity;
    /// Whether the moved widgets are kept inside limitPanel's clip region; it goes off when no panel is found.
    public bool keepInsidePanel;
    /// How the moved transform goes on after release and meets the panel's edge (GlideAndSpring by default).
    public DragInertia inertia = DragInertia.GlideAndSpring;
    /// How much of the drag's speed the glide after release keeps (35 by default); no glide with Stop.
    public float momentumFactor = 35f;
    Plane dragPlane;
    Vector3 lastDragPoint;
    bool pressed;
    Vector3 momentum = Vector3.zero;
    float wheelVelocity;
    Bounds targetBounds;

    /// The glide velocity built by the drag and the wheel, which the update spends and damps.
    public Vector3 Momentum { get { return momentum; } }
    /// Whether the control is held down now.
    public bool Pressed { get { return pressed; } }

    bool Live { get { return enabled && UIKitHelpers.IsActive(gameObject); } }

    bool PanelClips { get { return limitPanel != null && limitPanel.ClipMode != UIClipMode.Unclipped; } }

    /// Takes the panel that contains movedTransform as limitPanel; with none, keepInsidePanel goes off.
    public void FindPanel()
    {
        limitPanel = movedTransform != null ? UIDrawPanel.ForTransform(movedTransform, false) : null;
        if (limitPanel == null)
            keepInsidePanel = false;
    }

    static void StopSpring(GameObject go)
    {
        SpringPosition sp = go.GetComponent<SpringPosition>();
        if (sp != null)
            sp.enabled = false;
    }

    /// On press, stops the moved object's spring and starts a drag on the plane through the hit point facing the panel (or the pointer camera); on release with GlideAndSpring, springs the widgets back inside the panel.
    public void OnPressStateChanged(bool isPressed)
    {
        if (!Live || movedTransform == null)
            return;
        pressed = isPressed;
        if (isPressed)
        {
            if (keepInsidePanel && limitPanel == null)
                FindPanel();
            if (keepInsidePanel)
                targetBounds = UIKitMath.GetWidgetBoundsIn(limitPanel.GetCachedTransform(), movedTransform);
            momentum = Vector3.zero;
            wheelVelocity = 0f;
            StopSpring(movedTransform.gameObject);
            lastDragPoint = UICamera.lastRayHit.point;
            Transform facing = limitPanel != null ? limitPanel.GetCachedTransform()
                             : UICamera.pointerCamera != null ? UICamera.pointerCamera.transform : null;
            Quaternion r = facing != null ? facing.rotation : Quaternion.identity;
            dragPlane = new Plane(r * Vector3.back, lastDragPoint);
            return;
        }
        if (keepInsidePanel && PanelClips && inertia == DragInertia.GlideAndSpring)
            limitPanel.KeepInside(movedTransform, ref targetBounds, false);
    }

    /// Moves movedTransform by the pointer's move on the drag plane, weighted per axis, adds it to the momentum and keeps the widgets inside the panel when asked; a drag stops the press from counting as a click.
    public void OnDragMoved(Vector2 delta)
    {
        if (!Live || movedTransform == null)
            return;
        UICamera.MouseOrTouch pointer = UICamera.currentPointer;
        if (pointer != null)
            pointer.clickPolicy = UICamera.ClickPolicy.IfNotMoved;
        Camera cam = UICamera.pointerCamera;
        if (cam == null)
            return;
        Vector2 at = pointer != null ? pointer.position : UICamera.lastPointerPosition;
        Ray ray = cam.ScreenPointToRay(new Vector3(at.x, at.y, 0f));
        float distance;
        if (!dragPlane.Raycast(ray, out distance))
            return;
        Vector3 point = ray.GetPoint(distance);
        Vector3 offset = point - lastDragPoint;
        lastDragPoint = point;
        if (offset.x != 0f || offset.y != 0f)
        {
            offset = movedTransform.InverseTransformDirection(offset);
            offset.ScaleInPlace(axisWeights);
            offset = movedTransform.TransformDirection(offset);
        }
        if (inertia != DragInertia.Stop)
            momentum = Vector3.Lerp(momentum, momentum + offset * (0.01f * momentumFactor), 0.67f);
        if (keepInsidePanel)
        {
            Vector3 before = movedTransform.localPosition;
            movedTransform.position += offset;
            targetBounds.center += movedTransform.localPosition - before;
            if (inertia != DragInertia.GlideAndSpring && PanelClips &&
                limitPanel.KeepInside(movedTransform, ref targetBounds, true))
            {
                momentum = Vector3.zero;
                wheelVelocity = 0f;
            }
        }
        else
        {
            movedTransform.position += offset;
        }
    }

    /// Adds a scroll-wheel turn to the wheel's push, starting afresh when the direction changes.
    public void OnScrollWheel(float delta)
    {
        if (!Live)
            return;
        if (Mathf.Sign(wheelVelocity) != Mathf.Sign(delta))
            wheelVelocity = 0f;
        wheelVelocity += delta * wheelSensitivity;
    }

    /// Glides the moved transform by the damped momentum on the real-time clock, keeping its widgets inside the panel when asked; only under a panel (without one the momentum just dies away), and not while pressed.
    public void Update()
    {
        Step(AdvanceRealClock());
    }

    // One frame of glide over a real-time delta.
    internal void Step(float delta)
    {
        if (movedTransform == null)
            return;
        if (pressed)
        {
            StopSpring(movedTransform.gameObject);
            wheelVelocity = 0f;
        }
        else
        {
            momentum += axisWeights * (-wheelVelocity * 0.05f);
            wheelVelocity = UIKitMath.SpringStep(wheelVelocity, 0f, 20f, delta);
            if (momentum.magnitude > 0.0001f)
            {
                if (limitPanel == null)
                    FindPanel();
                if (limitPanel != null)
                {
                    movedTransform.position += UIKitMath.DampenVelocity(ref momentum, 9f, delta);
                    if (keepInsidePanel && PanelClips)
                    {
                        targetBounds = UIKitMath.GetWidgetBoundsIn(limitPanel.GetCachedTransform(), movedTransform);
                        if (!limitPanel.KeepInside(movedTransform, ref targetBounds, inertia == DragInertia.Stop))
                            StopSpring(movedTransform.gameObject);
                    }
                    return;
                }
            }
            else
            {
                wheelVelocity = 0f;
            }
        }
        UIKitMath.DampenVelocity(ref momentum, 9f, delta);
    }
}
