using QuarnEngine;

// The event camera's frame: the first event camera polls the mouse, the touches, the keys and
// axes, finds the object under each pointer and runs every pointer through press, drag and release.
public partial class UICamera
{
    static float Now { get { return Time.realtimeSinceStartup; } }

    /// The first event camera's frame in play mode: polls the mouse, the touches and the extra
    /// hook, sends typed text, keys and axes to the selected object, the wheel to the hovered one,
    /// and shows tooltips.
    public void Update()
    {
        if (!Application.isPlaying || !IsEventHandler)
            return;
        processingCamera = this;
        if (mouseInput || (touchInput && mouseWithTouch))
            PollMouse();
        if (touchInput)
            PollTouches();
        if (extraInputHook != null)
            extraInputHook();
        if (mouseInput && selectedTarget != null &&
            ((cancelKey != 0 && Input.GetKeyDown((KeyCode)cancelKey)) ||
             (cancelKeyAlt != 0 && Input.GetKeyDown((KeyCode)cancelKeyAlt))))
            SetSelectedTarget(null);
        if (selectedTarget != null)
        {
            string typed = Input.inputString;
            if (keyboardInput && Input.GetKeyDown(KeyCode.Delete))
                typed += "\b";
            if (typed.Length > 0)
            {
                if (!tooltipStaysOnMove && tooltipTarget != null)
                    SetTooltipVisible(false);
                SendEvent(selectedTarget, UIKitNames.TextMessage, typed);
            }
        }
        else
        {
            textFieldFocused = false;
        }
        if (selectedTarget != null)
            PollKeysAndAxes();
        if (mouseInput && hoverTarget != null)
        {
            float scroll = string.IsNullOrEmpty(scrollAxis) ? 0f : Input.GetAxis(scrollAxis);
            if (scroll != 0f)
                SendEvent(hoverTarget, UIKitNames.ScrollMessage, scroll);
            if (tooltipsEnabled && tooltipDueTime != 0f &&
                (tooltipDueTime < Now || Input.GetKey(KeyCode.LeftShift) || Input.GetKey(KeyCode.RightShift)))
            {
                tooltipTarget = hoverTarget;
                SetTooltipVisible(true);
            }
        }
        processingCamera = null;
    }

    void FixedUpdate()
    {
        if (!mouseInput || !Application.isPlaying || !IsEventHandler)
            return;
        Vector3 mouse = Input.mousePosition;
        GameObject target = PointerTargetAt(mouse);
        for (int i = 0; i < mousePointers.Length; ++i)
            mousePointers[i].hitObject = target;
    }

    // The object under a screen point: the hit collider's object, else the fallback, else the
    // catch-all object.
    static GameObject PointerTargetAt(Vector3 screenPoint)
    {
        GameObject target = null;
        if (CastPointerRay(screenPoint, ref lastRayHit))
            target = lastRayHit.collider.gameObject;
        if (target == null)
            target = fallbackObject;
        if (target == null)
            target = catchAllObject;
        rayTarget = target;
        return target;
    }

    void HideTooltipIfShown()
    {
        if (tooltipTarget != null)
            SetTooltipVisible(false);
    }

    void PollMouse()
    {
        bool refresh = mouseInput && Time.timeScale < 0.9f;
        if (!refresh)
            for (int b = 0; b < 3 && !refresh; ++b)
                refresh = Input.GetMouseButton(b) || Input.GetMouseButtonUp(b);
        MouseOrTouch m0 = mousePointers[0];
        Vector3 mouse = Input.mousePosition;
        m0.position = new Vector2(mouse.x, mouse.y);
        m0.frameDelta = m0.position - lastPointerPosition;
        bool moved = m0.position != lastPointerPosition;
        lastPointerPosition = m0.position;
        if (refresh)
            m0.hitObject = PointerTargetAt(mouse);
        for (int i = 1; i < 3; ++i)
        {
            mousePointers[i].position = m0.position;
            mousePointers[i].frameDelta = m0.frameDelta;
            mousePointers[i].hitObject = m0.hitObject;
        }
        bool anyHeld = Input.GetMouseButton(0) || Input.GetMouseButton(1) || Input.GetMouseButton(2);
        if (anyHeld)
        {
            tooltipDueTime = 0f;
        }
        else if (mouseInput && moved && (!tooltipStaysOnMove || hoverTarget != m0.hitObject))
        {
            if (tooltipDueTime != 0f)
                tooltipDueTime = Now + tooltipDelay;
            else
                HideTooltipIfShown();
        }
        if (mouseInput && !anyHeld && hoverTarget != null && hoverTarget != m0.hitObject)
        {
            HideTooltipIfShown();
            SetHover(hoverTarget, false);
            hoverTarget = null;
        }
        if (mouseInput)
        {
            for (int i = 0; i < 3; ++i)
            {
                bool down = Input.GetMouseButtonDown(i), up = Input.GetMouseButtonUp(i);
                currentPointer = mousePointers[i];
                currentPointerId = -1 - i;
                if (down)
                    currentPointer.pressCamera = pointerCamera;
                else if (currentPointer.pressTarget != null)
                    pointerCamera = currentPointer.pressCamera;
                AdvancePointer(down, up, false);
            }
            currentPointer = null;
        }
        if (mouseInput && !anyHeld && hoverTarget != m0.hitObject)
        {
            tooltipDueTime = Now + tooltipDelay;
            hoverTarget = m0.hitObject;
            SetHover(hoverTarget, true);
        }
    }

    void PollTouches()
    {
        int count = Input.touchCount;
        for (int i = 0; i < count; ++i)
        {
            Touch t = Input.GetTouch(i);
            ProcessTouch(multiTouch ? t.fingerId : 1, t.position, t.tapCount, t.phase);
            if (!multiTouch)
                break;
        }
    }

    // One touch of the frame through the pointer cycle. A cancelled touch ends its press without a
    // click and without a drop: the system took the finger away, the user did not let go there.
    internal void ProcessTouch(int pointerId, Vector2 position, int tapCount, TouchPhase phase)
    {
        currentPointerId = pointerId;
        currentPointer = TouchPointer(pointerId);
        MouseOrTouch p = currentPointer;
        bool cancelled = phase == TouchPhase.Canceled;
        bool down = phase == TouchPhase.Began || p.isNewTouch;
        bool up = phase == TouchPhase.Ended || cancelled;
        p.isNewTouch = false;
        p.frameDelta = down ? Vector2.zero : position - p.position;
        p.position = position;
        p.hitObject = PointerTargetAt(new Vector3(position.x, position.y, 0f));
        lastPointerPosition = p.position;
        if (down)
            p.pressCamera = pointerCamera;
        else if (p.pressTarget != null)
            pointerCamera = p.pressCamera;
        if (tapCount > 1)
            p.lastClickTime = Now;
        AdvancePointer(down, up, cancelled);
        if (up)
            ForgetTouch(pointerId);
        currentPointer = null;
    }

    void PollKeysAndAxes()
    {
        currentPointerId = -100;
        currentPointer = keyPointer;
        textFieldFocused = selectedTarget != null && HasTextField(selectedTarget);
        bool down = (submitKey != 0 && Input.GetKeyDown((KeyCode)submitKey)) ||
                    (submitKeyAlt != 0 && Input.GetKeyDown((KeyCode)submitKeyAlt));
        bool up = (submitKey != 0 && Input.GetKeyUp((KeyCode)submitKey)) ||
                  (submitKeyAlt != 0 && Input.GetKeyUp((KeyCode)submitKeyAlt));
        if (down || up)
        {
            keyPointer.hitObject = selectedTarget;
            AdvancePointer(down, up, false);
            keyPointer.hitObject = null;
        }
        int vertical = 0, horizontal = 0;
        if (keyboardInput)
        {
            if (textFieldFocused)
            {
                vertical = KeyDirection(KeyCode.UpArrow, KeyCode.DownArrow);
                horizontal = KeyDirection(KeyCode.RightArrow, KeyCode.LeftArrow);
            }
            else
            {
                vertical = KeyDirection(KeyCode.W, KeyCode.UpArrow, KeyCode.S, KeyCode.DownArrow);
                horizontal = KeyDirection(KeyCode.D, KeyCode.RightArrow, KeyCode.A, KeyCode.LeftArrow);
            }
        }
        if (controllerInput)
        {
            if (!string.IsNullOrEmpty(verticalAxis))
                vertical += AxisDirection(verticalAxis);
            if (!string.IsNullOrEmpty(horizontalAxis))
                horizontal += AxisDirection(horizontalAxis);
        }
        if (vertical != 0)
            SendEvent(selectedTarget, UIKitNames.KeyMessage, vertical > 0 ? KeyCode.UpArrow : KeyCode.DownArrow);
        if (horizontal != 0)
            SendEvent(selectedTarget, UIKitNames.KeyMessage, horizontal > 0 ? KeyCode.RightArrow : KeyCode.LeftArrow);
        if (keyboardInput && Input.GetKeyDown(KeyCode.Tab))
            SendEvent(selectedTarget, UIKitNames.KeyMessage, KeyCode.Tab);
        if (cancelKey != 0 && Input.GetKeyDown((KeyCode)cancelKey))
            SendEvent(selectedTarget, UIKitNames.KeyMessage, KeyCode.Escape);
        if (cancelKeyAlt != 0 && Input.GetKeyDown((KeyCode)cancelKeyAlt))
            SendEvent(selectedTarget, UIKitNames.KeyMessage, KeyCode.Escape);
        currentPointer = null;
    }

    static bool HasTextField(GameObject go)
    {
        return go.GetComponent<UIInputField>() != null;
    }

    void AdvancePointer(bool down, bool up, bool cancelled)
    {
        MouseOrTouch p = currentPointer;
        bool leftButton = p == mousePointers[0];
        float dragDistance = leftButton ? mouseDragDistance : touchDragDistance;
        float clickDistance = leftButton ? mouseClickDistance : touchClickDistance;
        if (down)
        {
            HideTooltipIfShown();
            p.pressActive = true;
            SendEvent(p.pressTarget, UIKitNames.PressMessage, false);
            p.pressTarget = p.dragTarget = p.hitObject;
            p.clickPolicy = ClickPolicy.Always;
            p.dragOffset = Vector2.zero;
            p.dragActive = false;
            SendEvent(p.pressTarget, UIKitNames.PressMessage, true);
            if (p.pressTarget != selectedTarget)
            {
                HideTooltipIfShown();
                SetSelectedTarget(null);
            }
        }
        else
        {
            if (!keepPressTarget && !up && p.pressActive && p.pressTarget != rayTarget)
            {
                sendingDrag = true;
                SendEvent(p.pressTarget, UIKitNames.PressMessage, false);
                p.pressTarget = rayTarget;
                SendEvent(p.pressTarget, UIKitNames.PressMessage, true);
                sendingDrag = false;
            }
            if (p.pressTarget != null && p.frameDelta.magnitude != 0f)
            {
                p.dragOffset += p.frameDelta;
                float m = p.dragOffset.magnitude;
                if (!p.dragActive && m > dragDistance)
                {
                    p.dragActive = true;
                    p.frameDelta = p.dragOffset;
                }
                if (p.dragActive)
                {
                    HideTooltipIfShown();
                    ClickPolicy before = p.clickPolicy;
                    sendingDrag = true;
                    SendEvent(p.dragTarget, UIKitNames.DragMessage, p.frameDelta);
                    sendingDrag = false;
                    if (before == ClickPolicy.Off)
                        p.clickPolicy = ClickPolicy.Off;
                    else if (p.clickPolicy == ClickPolicy.IfNotMoved && m > clickDistance)
                        p.clickPolicy = ClickPolicy.Off;
                }
            }
        }
        if (!up)
            return;
        p.pressActive = false;
        HideTooltipIfShown();
        if (cancelled)
            p.clickPolicy = ClickPolicy.Off;
        if (p.pressTarget != null)
        {
            SendEvent(p.pressTarget, UIKitNames.PressMessage, false);
            if (mouseInput && p.pressTarget == hoverTarget)
                SendEvent(p.pressTarget, UIKitNames.HoverMessage, true);
            if (p.dragTarget == p.hitObject || (p.clickPolicy != ClickPolicy.Off && p.dragOffset.magnitude < dragDistance))
            {
                if (p.pressTarget != selectedTarget)
                {
                    selectedTarget = p.pressTarget;
                    SendEvent(p.pressTarget, UIKitNames.SelectionMessage, true);
                }
                else
                {
                    selectedTarget = p.pressTarget;
                }
                if (p.clickPolicy != ClickPolicy.Off)
                {
                    float now = Now;
                    SendEvent(p.pressTarget, UIKitNames.ClickMessage, null);
                    // A pointer that never clicked has no earlier click to pair with, even in
                    // the first 0.35 s after start-up.
                    if (p.lastClickTime != 0f && now < p.lastClickTime + 0.35f)
                        SendEvent(p.pressTarget, UIKitNames.DoubleClickMessage, null);
                    p.lastClickTime = now;
                }
            }
            else if (!cancelled)
            {
                SendEvent(p.hitObject, UIKitNames.DropMessage, p.dragTarget);
            }
        }
        p.dragActive = false;
        p.pressTarget = p.dragTarget = null;
    }
}
