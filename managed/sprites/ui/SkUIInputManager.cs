using System.Collections.Generic;
using QuarnEngine;

/// Turns touches (or mouse button 0 as an emulated touch) into UI item events once per frame:
/// rays from the UI cameras, front to back, find the item under each pointer, and the items get
/// their press, follow, slide, lift and hover calls. One press at a time by default, up to five in
/// multi-touch mode. One manager per run, made on demand, kept across level loads.
public class SkUIInputManager : MonoBehaviour
{
    /// The most touches multi-touch mode follows at once.
    public const int MaxTouches = 5;
    const string ManagerObjectName = "SkUIInputManager";
    const string WheelAxis = "Mouse ScrollWheel";

    static SkUIInputManager instance;
    static readonly List<SkUICamera> registeredCameras = new List<SkUICamera>();
    static System.Comparison<SkUICamera> depthComparison;

    /// A camera the manager makes a UI camera of when it starts (with plainCameraMask), then forgets.
    public Camera plainCamera;
    [System.NonSerialized] List<SkUICamera> sortedCameras = new List<SkUICamera>();
    [System.NonSerialized] SkUIItem pressedItem;
    [System.NonSerialized] SkUIItem hoveredItem;
    [System.NonSerialized] SkUITouch[] touchSlots = new SkUITouch[MaxTouches];
    [System.NonSerialized] List<SkUIItem> pressedItems = new List<SkUIItem>();
    [System.NonSerialized] SkUIItem[] touchHitItems = new SkUIItem[MaxTouches];
    [System.NonSerialized] SkUIItem latestBeganItem;
    /// Raised in a frame where a touch or mouse press began, whether or not it hit an item.
    public event System.Action OnPressAnywhere;
    /// Raised after each frame's input pass, while input is active.
    public event System.Action OnInputPassDone;
    /// Raised with the mouse wheel's movement in frames where it moved, while input is active.
    public event System.Action<float> OnScrollWheel;
    /// The hit mask the plain camera's UI camera gets.
    public LayerMask plainCameraMask = -1;
    /// Whether the manager hands touches to items; see InputActive to switch it at run time.
    public bool inputActive = true;
    /// Whether the mouse pointer's hovers are followed, read when the manager wakes (hovers also stop for good
    /// once a touch is seen).
    public bool trackHover = true;
    [System.NonSerialized] SkUITouch pressTouch;
    [System.NonSerialized] bool checkHover = true;
    /// Whether up to five touches press items at once (in place of one pointer); see MultiTouchMode to switch
    /// it at run time.
    public bool multiTouchMode;
    [System.NonSerialized] int touchCount;
    [System.NonSerialized] Vector2 mouseDownPosition;

    /// The manager, found in the scene or made on first use.
    public static SkUIInputManager Instance
    {
        get
        {
            if (instance == null)
                instance = (SkUIInputManager)Object.FindObjectOfType(typeof(SkUIInputManager));
            if (instance == null)
                instance = new GameObject(ManagerObjectName).AddComponent<SkUIInputManager>();
            return instance;
        }
    }

    /// The manager when one exists, else null.
    public static SkUIInputManager InstanceIfExists
    {
        get { return instance; }
    }

    /// Adds a UI camera to those the rays are cast through (an enabled SkUICamera does it).
    public static void EnlistCamera(SkUICamera camera)
    {
        registeredCameras.Add(camera);
    }

    /// Removes a UI camera from those the rays are cast through.
    public static void DelistCamera(SkUICamera camera)
    {
        registeredCameras.Remove(camera);
    }

    /// The camera the manager makes a UI camera of when it starts.
    public Camera PlainCamera
    {
        get { return plainCamera; }
        set { plainCamera = value; }
    }

    /// The item under each of this frame's touches in multi-touch mode, in touch order (null where none).
    public SkUIItem[] TouchHitItems
    {
        get { return touchHitItems; }
    }

    /// Single pointer: the pressed item. Multi-touch: the item under the latest touch that began,
    /// while it is still pressed.
    public SkUIItem PressedItem
    {
        get
        {
            if (!multiTouchMode)
                return pressedItem;
            return latestBeganItem != null && pressedItems.Contains(latestBeganItem) ? latestBeganItem : null;
        }
    }

    /// Whether the manager hands touches to items; switching it off runs one last pass without input, so that
    /// pressed items are lifted.
    public bool InputActive
    {
        get { return inputActive; }
        set
        {
            if (inputActive && !value)
            {
                OrderCameras();
                inputActive = false;
                RunPass();
                return;
            }
            inputActive = value;
        }
    }

    /// Whether up to five touches press items at once; switching it while input is active lifts the presses of
    /// the old mode first.
    public bool MultiTouchMode
    {
        get { return multiTouchMode; }
        set
        {
            if (value != multiTouchMode && inputActive)
            {
                InputActive = false;
                multiTouchMode = value;
                InputActive = true;
                return;
            }
            multiTouchMode = value;
        }
    }

    void Awake()
    {
        if (instance == null)
        {
            instance = this;
            if (transform.childCount > 0)
                Debug.LogError("The UI input manager's game object must have no children", this);
            if (Application.isPlaying)
                Object.DontDestroyOnLoad(gameObject);
        }
        else if (instance != this)
        {
            Debug.Log("A second UI input manager hands its camera over and removes itself");
            if (plainCamera != null)
                AddUICameraTo(plainCamera, plainCameraMask);
            plainCamera = null;
            Object.Destroy(this);
            return;
        }
        SkUIClock.Init();
        if (!trackHover)
            checkHover = false;
    }

    void Start()
    {
        if (plainCamera != null)
        {
            Debug.Log("The UI input manager's plain camera becomes a UI camera");
            AddUICameraTo(plainCamera, plainCameraMask);
            plainCamera = null;
        }
        if (registeredCameras.Count == 0)
            Debug.LogError("No UI camera: the UI input manager finds no items");
    }

    static void AddUICameraTo(Camera camera, LayerMask mask)
    {
        if (camera.GetComponent<SkUICamera>() != null)
            return;
        camera.gameObject.AddComponent<SkUICamera>().SetHitMask(mask);
    }

    void Update()
    {
        SkUIClock.Update();
        if (!inputActive)
            return;
        OrderCameras();
        RunPass();
        System.Action done = OnInputPassDone;
        if (done != null)
            done();
        System.Action<float> wheel = OnScrollWheel;
        if (wheel != null)
        {
            float w = Input.GetAxis(WheelAxis);
            if (w != 0f)
                wheel(w);
        }
    }

    void RunPass()
    {
        if (multiTouchMode)
            CheckMultiTouch();
        else
            CheckSinglePointer();
    }

    /// Sorts the UI cameras by depth, the front one (highest depth) first, leaving out destroyed ones.
    public void OrderCameras()
    {
        sortedCameras.Clear();
        foreach (SkUICamera camera in registeredCameras)
            if (camera != null && camera.OwnCamera != null)
                sortedCameras.Add(camera);
        if (depthComparison == null)
            depthComparison = CompareCameraDepth;
        sortedCameras.Sort(depthComparison);
    }

    /// Orders UI cameras from the highest depth to the lowest.
    public static int CompareCameraDepth(SkUICamera a, SkUICamera b)
    {
        return b.OwnCamera.depth.CompareTo(a.OwnCamera.depth);
    }

    /// The item of the first collider a ray through that screen point hits, trying the UI cameras front to back;
    /// null when nothing is hit or the collider hit has no item.
    public SkUIItem RaycastForItem(Vector2 screenPoint)
    {
        foreach (SkUICamera uiCamera in sortedCameras)
        {
            Camera camera = uiCamera.OwnCamera;
            Ray ray = camera.ScreenPointToRay(new Vector3(screenPoint.x, screenPoint.y, 0f));
            RaycastHit hit;
            if (Physics.Raycast(ray, out hit, camera.farClipPlane, uiCamera.EffectiveMask))
                return hit.collider.GetComponent<SkUIItem>();
        }
        return null;
    }

    /// The first UI camera whose rays hit the object's layer; null, with an error logged, when none does.
    public Camera GetCameraForObject(GameObject target)
    {
        int bit = 1 << (target.layer & 31);
        foreach (SkUICamera uiCamera in registeredCameras)
            if (uiCamera != null && uiCamera.OwnCamera != null && (uiCamera.EffectiveMask & bit) != 0)
                return uiCamera.OwnCamera;
        Debug.LogError("No UI camera sees the layer of " + target.name);
        return null;
    }

    /// An item's touch in world space through the UI camera that sees the item, at the item's
    /// depth. False when no camera sees it: the caller skips the step that wanted it.
    public bool PointerWorldPoint(SkUIItem item, out Vector3 world)
    {
        world = Vector3.zero;
        Camera camera = GetCameraForObject(item.gameObject);
        if (camera == null)
            return false;
        Vector2 screen = item.Touch.position;
        float itemZ = item.transform.position.z;
        world = camera.ScreenToWorldPoint(new Vector3(screen.x, screen.y, itemZ - camera.transform.position.z));
        world.z = itemZ;
        return true;
    }

    /// Cancels the presses of the items within a container item (its descendants), as if their touches had
    /// moved onto it.
    public void CancelPressesBelow(SkUIItem container)
    {
        if (multiTouchMode)
        {
            foreach (SkUIItem item in touchHitItems)
                if (item != null && container.IsAncestorOf(item))
                    item.TouchMovedOver(container);
        }
        else if (pressedItem != null && container.IsAncestorOf(pressedItem))
        {
            pressedItem.TouchMovedOver(container);
        }
    }

    static TouchPhase HeldPhase(Vector2 delta)
    {
        if (Input.GetMouseButtonUp(0))
            return TouchPhase.Ended;
        return delta == Vector2.zero ? TouchPhase.Stationary : TouchPhase.Moved;
    }

    void CheckSinglePointer()
    {
        bool began = false, held = false;
        SkUITouch beganTouch = new SkUITouch(), heldTouch = new SkUITouch();
        if (inputActive)
        {
            int count = Input.touchCount;
            if (count > 0)
            {
                for (int i = 0; i < count; i++)
                {
                    Touch t = Input.GetTouch(i);
                    if (t.phase == TouchPhase.Began)
                    {
                        beganTouch = new SkUITouch(t);
                        began = true;
                    }
                    else if (pressedItem != null && t.fingerId == pressTouch.touchId)
                    {
                        heldTouch = new SkUITouch(t);
                        held = true;
                    }
                }
                checkHover = false;
            }
            else if (Input.GetMouseButtonDown(0))
            {
                beganTouch = new SkUITouch(TouchPhase.Began, SkUITouch.MouseFinger, MousePosition, Vector2.zero, 0f);
                began = true;
            }
            else if (Input.GetMouseButton(0) || Input.GetMouseButtonUp(0))
            {
                Vector2 delta = pressedItem != null ? pressTouch.position - MousePosition : Vector2.zero;
                heldTouch = new SkUITouch(HeldPhase(delta), SkUITouch.MouseFinger, MousePosition, delta, SkUIClock.deltaTime);
                held = true;
            }
        }
        SkUIItem hitItem = null;
        if (began || held)
        {
            SkUITouch current = began ? beganTouch : heldTouch;
            hitItem = RaycastForItem(current.position);
            DispatchSinglePointer(current, hitItem);
        }
        else if (pressedItem != null)
        {
            pressedItem.TouchMovedOver(null);
            pressedItem.LiftTouch();
            pressedItem = null;
        }
        if (checkHover)
        {
            if (inputActive)
            {
                if (!began && !held && hitItem == null && !Input.GetMouseButton(0))
                    hitItem = RaycastForItem(MousePosition);
                else if (Input.GetMouseButton(0))
                    hitItem = null;
            }
            if (hitItem != null && hitItem.hoverEventsEnabled)
            {
                if (!hitItem.EnterHover(hoveredItem) && hoveredItem != null)
                    hoveredItem.ExitHover(hitItem);
                hoveredItem = hitItem;
            }
            else if (hoveredItem != null)
            {
                hoveredItem.ExitHover(null);
            }
        }
        if (began)
            RaisePressAnywhere();
    }

    // One pointer's touch for this frame over the item it hit.
    internal void DispatchSinglePointer(SkUITouch current, SkUIItem hitItem)
    {
        if (current.phase == TouchPhase.Began)
        {
            if (pressedItem != null)
            {
                pressedItem.TouchMovedOver(hitItem);
                if (pressedItem != hitItem)
                {
                    pressedItem.LiftTouch();
                    pressedItem = null;
                }
                else
                {
                    pressTouch = current;
                }
            }
            if (hitItem != null)
                hitItem.Press(current);
            pressedItem = hitItem;
            pressTouch = current;
        }
        else if (current.phase == TouchPhase.Ended)
        {
            if (pressedItem != null)
            {
                pressedItem.TouchMovedOver(hitItem);
                pressedItem.FollowTouch(current);
                pressedItem.LiftTouch();
                pressedItem = null;
            }
        }
        else if (pressedItem != null)
        {
            pressedItem.TouchMovedOver(hitItem);
            pressedItem.FollowTouch(current);
        }
    }

    static Vector2 MousePosition
    {
        get
        {
            Vector3 p = Input.mousePosition;
            return new Vector2(p.x, p.y);
        }
    }

    void RaisePressAnywhere()
    {
        System.Action handlers = OnPressAnywhere;
        if (handlers != null)
            handlers();
    }

    void CheckMultiTouch()
    {
        touchCount = 0;
        if (inputActive)
        {
            int count = Input.touchCount;
            if (count > 0)
            {
                for (int i = 0; i < count && touchCount < MaxTouches; i++)
                    touchSlots[touchCount++] = new SkUITouch(Input.GetTouch(i));
            }
            else if (Input.GetMouseButtonDown(0))
            {
                touchSlots[touchCount++] = new SkUITouch(TouchPhase.Began, SkUITouch.MouseFinger, MousePosition, Vector2.zero, 0f);
                mouseDownPosition = MousePosition;
            }
            else if (Input.GetMouseButton(0) || Input.GetMouseButtonUp(0))
            {
                Vector2 delta = mouseDownPosition - MousePosition;
                touchSlots[touchCount++] = new SkUITouch(HeldPhase(delta), SkUITouch.MouseFinger, MousePosition, delta, SkUIClock.deltaTime);
            }
        }
        for (int i = 0; i < touchCount; i++)
            touchHitItems[i] = RaycastForItem(touchSlots[i].position);
        DispatchMultiTouch(touchSlots, touchCount, touchHitItems);
    }

    // This frame's touches (at most five) over the items they hit.
    internal void DispatchMultiTouch(SkUITouch[] slots, int count, SkUIItem[] hits)
    {
        count = System.Math.Min(count, MaxTouches);
        touchCount = count;
        if (!ReferenceEquals(hits, touchHitItems))
            for (int i = 0; i < count; i++)
                touchHitItems[i] = hits[i];
        for (int j = 0; j < pressedItems.Count; j++)
        {
            SkUIItem item = pressedItems[j];
            if (item == null)
                continue;
            int slot = -1;
            for (int i = 0; i < count && slot < 0; i++)
                if (slots[i].touchId == item.Touch.touchId)
                    slot = i;
            if (slot < 0)
            {
                item.TouchMovedOver(null);
                item.LiftTouch();
                pressedItems.RemoveAt(j--);
                continue;
            }
            SkUIItem over = touchHitItems[slot];
            item.TouchMovedOver(over);
            if (slots[slot].phase == TouchPhase.Began)
            {
                if (item != over)
                {
                    item.LiftTouch();
                    pressedItems.RemoveAt(j--);
                }
            }
            else if (slots[slot].phase == TouchPhase.Ended)
            {
                item.FollowTouch(slots[slot]);
                item.LiftTouch();
                pressedItems.RemoveAt(j--);
            }
            else
            {
                item.FollowTouch(slots[slot]);
            }
        }
        bool anyPress = false;
        for (int i = 0; i < count; i++)
        {
            if (slots[i].phase != TouchPhase.Began)
                continue;
            SkUIItem hit = touchHitItems[i];
            if (hit != null && hit.Press(slots[i]))
                pressedItems.Add(hit);
            latestBeganItem = hit;
            anyPress = true;
        }
        if (anyPress)
            RaisePressAnywhere();
    }
}
