using QuarnEngine;

/// How a dragged thing moves after release and meets its limits: Stop (no momentum from drags,
/// limits applied at once), Glide (momentum, limits applied at once) or GlideAndSpring (momentum,
/// no limits while dragging, a spring brings it back on release).
public enum DragInertia { Stop = 0, Glide = 1, GlideAndSpring = 2 }

/// Sits on a control and moves another transform (a window, say) along a plane in world space
/// while the control is dragged, with momentum after release on the real-time clock, and can keep
/// the moved widgets inside the clipping panel that contains them.
public class UIDragTransform : UIRealTimeBehaviour
{
    public Transform movedTransform;
    public UIDrawPanel limitPanel;
    public Vector3 axisWeights = Vector3.one;
    public float wheelSensitivity;
    public bool keepInsidePanel;
    public DragInertia inertia = DragInertia.GlideAndSpring;
    public float momentumFactor = 35f;
    Plane dragPlane;
    Vector3 lastDragPoint;
    bool pressed;
    Vector3 momentum = Vector3.zero;
    float wheelVelocity;
    Bounds targetBounds;

    public Vector3 Momentum { get { return momentum; } }
    public bool Pressed { get { return pressed; } }

    bool Live { get { return enabled && UIKitHelpers.IsActive(gameObject); } }

    bool PanelClips { get { return limitPanel != null && limitPanel.ClipMode != UIClipMode.Unclipped; } }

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

    public void OnScrollWheel(float delta)
    {
        if (!Live)
            return;
        if (Mathf.Sign(wheelVelocity) != Mathf.Sign(delta))
            wheelVelocity = 0f;
        wheelVelocity += delta * wheelSensitivity;
    }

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
