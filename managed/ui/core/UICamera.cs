using System.Collections.Generic;
using QuarnEngine;

/// The event camera: sits on a camera that draws UI layers, casts pointer rays into those layers
/// (with panel clipping) and sends the kit's event messages by name to the objects hit. Every event
/// camera joins one list sorted by depth, highest first; all of them take part in the ray casts,
/// and the first enabled, active one polls the input each frame (UICameraInput.cs).
public partial class UICamera : MonoBehaviour
{
    public enum ClickPolicy { Off = 0, Always = 1, IfNotMoved = 2 }

    /// One pointer: a mouse button, a finger or the submit keys.
    public class MouseOrTouch
    {
        public Camera pressCamera;
        public GameObject hitObject;
        public GameObject pressTarget;
        public GameObject dragTarget;
        public Vector2 position;
        public Vector2 frameDelta;
        public Vector2 dragOffset;
        public float lastClickTime;
        public ClickPolicy clickPolicy = ClickPolicy.Always;
        public bool isNewTouch = true;
        public bool pressActive;
        public bool dragActive;
    }

    /// An object held in the hover state, with how many sources (mouse, selection) hold it.
    public class HoverEntry
    {
        public GameObject target;
        public int count;
    }

    public delegate void InputHook();

    public string scrollAxis = UIKitNames.ScrollAxis;
    public string verticalAxis = UIKitNames.VerticalAxis;
    public string horizontalAxis = UIKitNames.HorizontalAxis;
    public GameObject tooltipTarget;
    Camera cameraComponent;
    public bool mouseInput = true;
    public bool touchInput = true;
    public bool multiTouch = true;
    public bool keyboardInput = true;
    public bool controllerInput = true;
    public bool keepPressTarget = true;
    public int eventLayers = -1;
    public bool clipToPanels = true;
    public float tooltipDelay = 1f;
    public bool tooltipStaysOnMove = true;
    public float mouseDragDistance = 4f;
    public float mouseClickDistance = 10f;
    public float touchDragDistance = 40f;
    public float touchClickDistance = 40f;
    public float rayLength = -1f;
    public int submitKey = 13;
    public int submitKeyAlt = 330;
    public int cancelKey = 27;
    public int cancelKeyAlt = 331;
    public float tooltipDueTime;
    public bool mouseWithTouch;

    public static InputHook extraInputHook;
    public static bool tooltipsEnabled = true;
    public static Vector2 lastPointerPosition = Vector2.zero;
    public static RaycastHit lastRayHit;
    public static UICamera processingCamera;
    public static Camera pointerCamera;
    public static int currentPointerId = -1;
    public static MouseOrTouch currentPointer;
    public static bool textFieldFocused;
    public static GameObject catchAllObject;
    public static GameObject fallbackObject;
    public static readonly List<UICamera> eventCameras = new List<UICamera>();
    public static readonly List<HoverEntry> hoverEntries = new List<HoverEntry>();
    static GameObject selectedTarget;
    public static readonly MouseOrTouch[] mousePointers = { new MouseOrTouch(), new MouseOrTouch(), new MouseOrTouch() };
    public static GameObject hoverTarget;
    public static readonly MouseOrTouch keyPointer = new MouseOrTouch();
    public static float nextAxisRepeatTime;
    public static readonly Dictionary<int, MouseOrTouch> touchPointers = new Dictionary<int, MouseOrTouch>();
    public static bool sendingDrag;
    public static GameObject rayTarget;

    // Made once: the hits of one ray sorted nearest first.
    static readonly System.Comparison<RaycastHit> byDistance = (a, b) => a.distance.CompareTo(b.distance);

    public Camera CameraComponent
    {
        get
        {
            if (cameraComponent == null)
                cameraComponent = GetComponent<Camera>();
            return cameraComponent;
        }
    }

    public bool IsEventHandler { get { return FirstEventCamera == this; } }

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

    public static Camera MainEventCamera
    {
        get
        {
            UICamera c = FirstEventCamera;
            return c != null ? c.CameraComponent : null;
        }
    }

    public static GameObject SelectedTarget { get { return selectedTarget; } }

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

    public static bool IsHitVisible(RaycastHit hit)
    {
        Collider c = hit.collider;
        if (c == null)
            return true;
        UIDrawPanel panel = UIKitHelpers.FindInSelfOrAncestors<UIDrawPanel>(c.gameObject);
        return panel == null || panel.IsInView(hit.point);
    }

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

    public static bool HasEntryFor(GameObject go)
    {
        for (int i = hoverEntries.Count - 1; i >= 0; --i)
            if (hoverEntries[i].target == go)
                return true;
        return false;
    }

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

    public static void ForgetTouch(int id)
    {
        touchPointers.Remove(id);
    }

    public void SetTooltipVisible(bool visible)
    {
        tooltipDueTime = 0f;
        SendEvent(tooltipTarget, UIKitNames.TooltipMessage, visible);
        if (!visible)
            tooltipTarget = null;
    }

    public static int KeyDirection(KeyCode up, KeyCode down)
    {
        if (Input.GetKeyDown(up))
            return 1;
        if (Input.GetKeyDown(down))
            return -1;
        return 0;
    }

    public static int KeyDirection(KeyCode up, KeyCode up2, KeyCode down, KeyCode down2)
    {
        if (Input.GetKeyDown(up) || Input.GetKeyDown(up2))
            return 1;
        if (Input.GetKeyDown(down) || Input.GetKeyDown(down2))
            return -1;
        return 0;
    }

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
