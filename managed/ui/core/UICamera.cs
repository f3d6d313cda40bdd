using System.Collections.Generic;
using QuarnEngine;

/// The event camera: sits on a camera that draws UI layers, casts pointer rays into those layers
/// (with panel clipping) and sends the kit's event messages by name to the objects hit. Every event
/// camera joins one list sorted by depth, highest first; all of them take part in the ray casts,
/// and the first enabled, active one polls the input each frame (UICameraInput.cs).
public partial class UICamera : MonoBehaviour
{
    /// Whether a pointer's release still counts as a click.
    public enum ClickPolicy
    {
        /// No click on release.
        Off = 0,
        /// A click on release, whatever the drag; each press starts with it.
        Always = 1,
        /// A click only while the pointer has moved no further than the click distance.
        IfNotMoved = 2,
    }

    /// One pointer: a mouse button, a finger or the submit keys.
    public class MouseOrTouch
    {
        /// The camera the pointer's press was cast through; its drags and release are read through
        /// it.
        public Camera pressCamera;
        /// The object under the pointer this frame (the fallback or catch-all object when nothing
        /// is hit).
        public GameObject hitObject;
        /// The object the pointer pressed and holds; null while it is up.
        public GameObject pressTarget;
        /// The object the pointer's drag messages go to: the one pressed.
        public GameObject dragTarget;
        /// The pointer's screen position in pixels.
        public Vector2 position;
        /// The pointer's move in pixels since the last frame.
        public Vector2 frameDelta;
        /// The pointer's move in pixels since the press.
        public Vector2 dragOffset;
        /// The real time of the pointer's last click, 0 before the first; a second click within
        /// 0.35 s is a double click.
        public float lastClickTime;
        /// Whether the release clicks; a scrolling panel sets IfNotMoved while it is dragged.
        public ClickPolicy clickPolicy = ClickPolicy.Always;
        /// True until a touch pointer has been seen once: its first frame counts as a press.
        public bool isNewTouch = true;
        /// True between the pointer's press and its release.
        public bool pressActive;
        /// True once the pointer has moved further than the drag distance since its press.
        public bool dragActive;
    }

    /// An object held in the hover state, with how many sources (mouse, selection) hold it.
    public class HoverEntry
    {
        /// The object held in the hover state.
        public GameObject target;
        /// How many sources hold the object hovered; it leaves the hover state at 0.
        public int count;
    }

    /// A callback the event camera runs in its frame after polling the mouse and the touches, for
    /// input of a kind of the game's own.
    public delegate void InputHook();

    /// The input axis read as the mouse wheel; empty reads none.
    public string scrollAxis = UIKitNames.ScrollAxis;
    /// The input axis read as up and down for the selected object; empty reads none.
    public string verticalAxis = UIKitNames.VerticalAxis;
    /// The input axis read as left and right for the selected object; empty reads none.
    public string horizontalAxis = UIKitNames.HorizontalAxis;
    /// The object whose tooltip is shown; null while none is.
    public GameObject tooltipTarget;
    Camera cameraComponent;
    /// Whether the mouse is polled: buttons, hover, the wheel and tooltips; this player's event
    /// camera switches it off when it wakes.
    public bool mouseInput = true;
    /// Whether the touches are polled; this player's event camera switches it on when it wakes.
    public bool touchInput = true;
    /// When set, every touch is its own pointer; otherwise only the first touch of a frame counts,
    /// as pointer 1.
    public bool multiTouch = true;
    /// Whether the arrows, WASD, Tab and Delete reach the selected object; this player's event
    /// camera switches it off when it wakes.
    public bool keyboardInput = true;
    /// Whether the vertical and horizontal axes reach the selected object as arrow keys; this
    /// player's event camera switches it off when it wakes.
    public bool controllerInput = true;
    /// When set, a pointer keeps its press target while it moves off it; otherwise the press moves
    /// to the object now under it.
    public bool keepPressTarget = true;
    /// The layers the pointer rays hit, as a mask also limited by the camera's culling mask; -1
    /// takes the culling mask when the camera wakes.
    public int eventLayers = -1;
    /// When set, a hit outside its panel's clip region does not count, and the ray goes on to the
    /// next one.
    public bool clipToPanels = true;
    /// Seconds the mouse rests over an object before its tooltip shows.
    public float tooltipDelay = 1f;
    /// When set, moving the mouse over the same object keeps its tooltip (and typed text does not
    /// hide it).
    public bool tooltipStaysOnMove = true;
    /// Pixels the left mouse button must move after its press before dragging starts.
    public float mouseDragDistance = 4f;
    /// Pixels the left mouse button may move and still click under IfNotMoved.
    public float mouseClickDistance = 10f;
    /// Pixels a touch (or another mouse button) must move after its press before dragging starts.
    public float touchDragDistance = 40f;
    /// Pixels a touch (or another mouse button) may move and still click under IfNotMoved.
    public float touchClickDistance = 40f;
    /// The length of the pointer rays; 0 or less uses the camera's depth range.
    public float rayLength = -1f;
    /// The key code that presses and clicks the selected object; 13 (Return) by default, 0 for
    /// none.
    public int submitKey = 13;
    /// A second submit key code; 330 (the first joystick button) by default, 0 for none.
    public int submitKeyAlt = 330;
    /// The key code that sends Escape to the selected object (and, with mouse input, deselects it);
    /// 27 (Escape) by default, 0 for none.
    public int cancelKey = 27;
    /// A second cancel key code; 331 (the second joystick button) by default, 0 for none.
    public int cancelKeyAlt = 331;
    /// The real time at which the hovered object's tooltip shows; 0 while none is due.
    public float tooltipDueTime;
    /// When set, the mouse is also polled while only touch input is on.
    public bool mouseWithTouch;

    /// Run each frame by the polling event camera after the mouse and the touches; none when null.
    public static InputHook extraInputHook;
    /// Whether tooltips are shown at all.
    public static bool tooltipsEnabled = true;
    /// The screen position of the last pointer polled, in pixels.
    public static Vector2 lastPointerPosition = Vector2.zero;
    /// The last pointer ray's hit.
    public static RaycastHit lastRayHit;
    /// The event camera sending events right now; null outside its frame.
    public static UICamera processingCamera;
    /// The camera the current pointer's ray was cast through (or its press's camera while it is
    /// held).
    public static Camera pointerCamera;
    /// The ID of the pointer being processed: -1, -2, -3 for the mouse buttons, the finger ID for a
    /// touch, -100 for the submit keys.
    public static int currentPointerId = -1;
    /// The pointer being processed; null outside the pointer cycle.
    public static MouseOrTouch currentPointer;
    /// True while the selected object has a text input field; hotkeys then stay quiet.
    public static bool textFieldFocused;
    /// An object that gets a copy of every event message (typed text into a masked field aside) and
    /// the pointer when nothing else is hit.
    public static GameObject catchAllObject;
    /// The object a pointer counts as over when its ray hits nothing.
    public static GameObject fallbackObject;
    /// Every event camera awake, sorted by camera depth, highest first.
    public static readonly List<UICamera> eventCameras = new List<UICamera>();
    /// The objects held in the hover state, with their counts.
    public static readonly List<HoverEntry> hoverEntries = new List<HoverEntry>();
    static GameObject selectedTarget;
    /// The three mouse buttons' pointers: left, right and middle.
    public static readonly MouseOrTouch[] mousePointers = { new MouseOrTouch(), new MouseOrTouch(), new MouseOrTouch() };
    /// The object the mouse is over; null without one.
    public static GameObject hoverTarget;
    /// The pointer the submit keys press the selected object with.
    public static readonly MouseOrTouch keyPointer = new MouseOrTouch();
    /// The real time before which a held axis does not repeat its key; each step waits 0.25 s.
    public static float nextAxisRepeatTime;
    /// The touch pointers by finger ID, forgotten when the touch ends.
    public static readonly Dictionary<int, MouseOrTouch> touchPointers = new Dictionary<int, MouseOrTouch>();
    /// True while a drag message (or the move of a press to a new object) is being sent.
    public static bool sendingDrag;
    /// The object the last pointer ray found (the fallback or catch-all object when nothing was
    /// hit).
    public static GameObject rayTarget;

    // Made once: the hits of one ray sorted nearest first.
    static readonly System.Comparison<RaycastHit> byDistance = (a, b) => a.distance.CompareTo(b.distance);

    /// The camera on the same object, looked up once.
    public Camera CameraComponent
    {
        get
        {
            if (cameraComponent == null)
                cameraComponent = GetComponent<Camera>();
            return cameraComponent;
        }
    }

    /// True when this is the first enabled, active event camera: the one that polls the input.
    public bool IsEventHandler { get { return FirstEventCamera == this; } }

    /// The first enabled, active event camera in depth order; null when there is none.
    public static UICamera FirstEventCamera
    {
        get
        {
            for (int i = 0; i < eventCameras.Count; ++i)
            {
                UICamera c = eventCameras[i];
                if (c != null && c.enabled && UIKitHelpers.IsActive(c.gameObject))
                    return c;
            }
            return null;
        }
    }

    /// The camera of the first enabled, active event camera; null when there is none.
    public static Camera MainEventCamera
    {
        get
        {
            UICamera c = FirstEventCamera;
            return c != null ? c.CameraComponent : null;
        }
    }

    /// The selected object: the one that gets typed text and keys; set it with SetSelectedTarget.
    public static GameObject SelectedTarget { get { return selectedTarget; } }

    /// How many pointers hold a press: the touches down, the mouse buttons pressed on an object and
    /// the submit keys.
    public static int PressedPointerCount
    {
        get
        {
            int n = touchPointers.Count;
            for (int i = 0; i < mousePointers.Length; ++i)
                if (mousePointers[i].pressTarget != null)
                    ++n;
            if (keyPointer.pressTarget != null)
                ++n;
            return n;
        }
    }

    /// Orders event cameras by their camera's depth, highest first.
    public static int CompareByDepth(UICamera a, UICamera b)
    {
        float da = a.CameraComponent.depth, db = b.CameraComponent.depth;
        if (da < db)
            return 1;
        if (da > db)
            return -1;
        return 0;
    }

    void Awake()
    {
        Camera cam = CameraComponent;
        if (cam != null)
            cam.eventMask = 0;
        int platform = (int)Application.platform;
        if (platform == 11 || platform == 8)
        {
            mouseInput = false;
            touchInput = true;
            if (platform == 8)
            {
                keyboardInput = false;
                controllerInput = false;
            }
        }
        else if (platform == 9 || platform == 10)
        {
            mouseInput = false;
            touchInput = false;
            keyboardInput = false;
            controllerInput = true;
        }
        else if (platform == 7 || platform == 0)
        {
            mouseWithTouch = true;
        }
        Vector3 mouse = Input.mousePosition;
        mousePointers[0].position = new Vector2(mouse.x, mouse.y);
        lastPointerPosition = mousePointers[0].position;
        eventCameras.Add(this);
        eventCameras.Sort(CompareByDepth);
        if (eventLayers == -1 && cam != null)
            eventLayers = cam.cullingMask;
    }

    void OnDestroy()
    {
        eventCameras.Remove(this);
    }

    void OnApplicationQuit()
    {
        hoverEntries.Clear();
    }

    /// Casts the screen point's ray through each enabled, active event camera whose viewport holds
    /// it, highest first, and gives the nearest hit in its event layers (inside its panel's clip
    /// region when clipping); false when nothing is hit.
    public static bool CastPointerRay(Vector3 screenPoint, ref RaycastHit hit)
    {
        for (int i = 0; i < eventCameras.Count; ++i)
        {
            UICamera ec = eventCameras[i];
            if (ec == null || !ec.enabled || !UIKitHelpers.IsActive(ec.gameObject))
                continue;
            Camera cam = ec.CameraComponent;
            pointerCamera = cam;
            if (cam == null)
                continue;
            Vector3 v = cam.ScreenToViewportPoint(screenPoint);
            if (!(v.x >= 0f && v.x <= 1f && v.y >= 0f && v.y <= 1f))
                continue;
            Ray ray = cam.ScreenPointToRay(screenPoint);
            int mask = cam.cullingMask & ec.eventLayers;
            float length = ec.rayLength > 0f ? ec.rayLength : cam.farClipPlane - cam.nearClipPlane;
            if (!ec.clipToPanels)
            {
                RaycastHit h;
                if (Physics.Raycast(ray, out h, length, mask))
                {
                    hit = h;
                    return true;
                }
                continue;
            }
            RaycastHit[] hits = Physics.RaycastAll(ray, length, mask);
            if (hits.Length > 1)
            {
                System.Array.Sort(hits, byDistance);
                for (int k = 0; k < hits.Length; ++k)
                    if (IsHitVisible(hits[k]))
                    {
                        hit = hits[k];
                        return true;
                    }
            }
            else if (hits.Length == 1 && IsHitVisible(hits[0]))
            {
                hit = hits[0];
                return true;
            }
        }
        return false;
    }

    /// True when the hit point lies inside the clip region of the hit collider's panel, or the
    /// collider has no panel.
    public static bool IsHitVisible(RaycastHit hit)
    {
        Collider c = hit.collider;
        if (c == null)
            return true;
        UIDrawPanel panel = UIKitHelpers.FindInSelfOrAncestors<UIDrawPanel>(c.gameObject);
        return panel == null || panel.IsInView(hit.point);
    }

    /// The first event camera whose camera draws the layer; null when none does.
    public static UICamera EventCameraForLayer(int layer)
    {
        int bit = 1 << (layer & 31);
        for (int i = 0; i < eventCameras.Count; ++i)
        {
            UICamera ec = eventCameras[i];
            if (ec == null)
                continue;
            Camera cam = ec.CameraComponent;
            if (cam != null && (cam.cullingMask & bit) != 0)
                return ec;
        }
        return null;
    }

    /// True when the object is held in the hover state.
    public static bool HasEntryFor(GameObject go)
    {
        for (int i = hoverEntries.Count - 1; i >= 0; --i)
            if (hoverEntries[i].target == go)
                return true;
        return false;
    }

    /// Holds (on) or lets go of (off) the object's hover state: the first hold sends
    /// OnHoverStateChanged(true), the last release OnHoverStateChanged(false).
    public static void SetHover(GameObject go, bool on)
    {
        if (go == null)
            return;
        for (int i = hoverEntries.Count - 1; i >= 0; --i)
        {
            HoverEntry e = hoverEntries[i];
            if (e == null || e.target == null)
            {
                hoverEntries.RemoveAt(i);
                continue;
            }
            if (e.target != go)
                continue;
            if (on)
            {
                ++e.count;
            }
            else if (--e.count < 1)
            {
                hoverEntries.RemoveAt(i);
                SendEvent(go, UIKitNames.HoverMessage, false);
            }
            return;
        }
        if (!on)
            return;
        HoverEntry added = new HoverEntry();
        added.target = go;
        added.count = 1;
        hoverEntries.Add(added);
        SendEvent(go, UIKitNames.HoverMessage, true);
    }

    /// Selects the object (null for none): the old one gets OnSelectionChanged(false), the new one
    /// OnSelectionChanged(true), both held hovered while selected when keys or a controller drive
    /// the camera.
    public static void SetSelectedTarget(GameObject value)
    {
        if (selectedTarget == value)
            return;
        if (selectedTarget != null)
        {
            GameObject old = selectedTarget;
            UICamera ec = EventCameraForLayer(old.layer);
            if (ec != null)
            {
                processingCamera = ec;
                pointerCamera = ec.CameraComponent;
                SendEvent(old, UIKitNames.SelectionMessage, false);
                if (ec.keyboardInput || ec.controllerInput)
                    SetHover(old, false);
                processingCamera = null;
            }
        }
        selectedTarget = value;
        if (value != null)
        {
            UICamera ec = EventCameraForLayer(value.layer);
            if (ec != null)
            {
                processingCamera = ec;
                pointerCamera = ec.CameraComponent;
                if (ec.keyboardInput || ec.controllerInput)
                    SetHover(value, true);
                SendEvent(value, UIKitNames.SelectionMessage, true);
                processingCamera = null;
            }
        }
    }

    /// Sends the message with the argument to the object (nothing for null) and a copy to the
    /// catch-all object, without requiring a receiver.
    public static void SendEvent(GameObject target, string message, object argument)
    {
        if (target == null)
            return;
        target.SendMessage(message, argument, SendMessageOptions.DontRequireReceiver);
        if (catchAllObject != null && catchAllObject != target && !(message == UIKitNames.TextMessage && SelectionMasksText()))
            catchAllObject.SendMessage(message, argument, SendMessageOptions.DontRequireReceiver);
    }

    // Whether the selected object is a password field: its typed characters go to it alone.
    static bool SelectionMasksText()
    {
        if (selectedTarget == null)
            return false;
        UIInputField field = selectedTarget.GetComponent<UIInputField>();
        return field != null && field.hideCharacters;
    }

    /// The pointer of the finger ID, made when new.
    public static MouseOrTouch TouchPointer(int id)
    {
        MouseOrTouch p;
        if (!touchPointers.TryGetValue(id, out p))
        {
            p = new MouseOrTouch();
            touchPointers.Add(id, p);
        }
        return p;
    }

    /// Drops the pointer of the finger ID.
    public static void ForgetTouch(int id)
    {
        touchPointers.Remove(id);
    }

    /// Sends OnTooltipRequest with visible to the tooltip's object; hiding it also forgets the
    /// object.
    public void SetTooltipVisible(bool visible)
    {
        tooltipDueTime = 0f;
        SendEvent(tooltipTarget, UIKitNames.TooltipMessage, visible);
        if (!visible)
            tooltipTarget = null;
    }

    /// 1 when up went down this frame, else -1 when down did, else 0.
    public static int KeyDirection(KeyCode up, KeyCode down)
    {
        if (Input.GetKeyDown(up))
            return 1;
        if (Input.GetKeyDown(down))
            return -1;
        return 0;
    }

    /// 1 when up or up2 went down this frame, else -1 when down or down2 did, else 0.
    public static int KeyDirection(KeyCode up, KeyCode up2, KeyCode down, KeyCode down2)
    {
        if (Input.GetKeyDown(up) || Input.GetKeyDown(up2))
            return 1;
        if (Input.GetKeyDown(down) || Input.GetKeyDown(down2))
            return -1;
        return 0;
    }

    /// 1 or -1 when the axis is pushed past 0.75 either way, at most every 0.25 s on real time;
    /// else 0.
    public static int AxisDirection(string axis)
    {
        float now = Time.realtimeSinceStartup;
        if (nextAxisRepeatTime < now)
        {
            float value = Input.GetAxis(axis);
            if (value > 0.75f)
            {
                nextAxisRepeatTime = now + 0.25f;
                return 1;
            }
            if (value < -0.75f)
            {
                nextAxisRepeatTime = now + 0.25f;
                return -1;
            }
        }
        return 0;
    }
}
