using QuarnEngine;

public delegate void SkButtonHandler(SkButton button);

/// Makes a sprite with a collider a push button for touches and the mouse: a press that starts
/// over its collider (not covered by another collider) is followed until release; the sprite
/// shows the down, up and pressed images, a sound plays for each change, the button grows while
/// pressed, four events are raised, and a release over the button sends the message to the target.
///
/// Engine messages: Setup runs in Start, PollPress in Update, ClearBusy in OnDisable (the engine
/// stops a behaviour's coroutines when it is disabled, so a press being tracked ends there).
public partial class SkButton : MonoBehaviour
{
    public Camera viewCamera;
    public string downSpriteName = SkKitNames.ButtonDownSprite;
    public string upSpriteName = SkKitNames.ButtonUpSprite;
    public string pressedSpriteName = SkKitNames.ButtonUpSprite;
    public AudioClip downSound;
    public AudioClip upSound;
    public AudioClip pressedSound;
    public GameObject targetObject;
    public string messageName = "";
    [System.NonSerialized] public SkBaseSprite sprite;
    [System.NonSerialized] public int downSpriteId = -1;
    [System.NonSerialized] public int upSpriteId = -1;
    [System.NonSerialized] public int pressedSpriteId = -1;
    [System.NonSerialized] public bool busy;
    public float pressScale = 1.1f;
    public float scaleTime = 0.05f;
    public float pressedHoldTime = 0.3f;
    public bool sendSender;

    event SkButtonHandler clicked;
    event SkButtonHandler held;
    event SkButtonHandler pressedDown;
    event SkButtonHandler released;

    // The local scale before the press began, restored when a press is cut short.
    [System.NonSerialized] Vector3 restScale;

    // Ray casts against the button's own collider have no practical limit.
    const float OwnHitDistance = 100000000f;

    public void AddClickHandler(SkButtonHandler handler) { clicked += handler; }
    public void RemoveClickHandler(SkButtonHandler handler) { clicked -= handler; }
    public void AddHeldHandler(SkButtonHandler handler) { held += handler; }
    public void RemoveHeldHandler(SkButtonHandler handler) { held -= handler; }
    public void AddDownHandler(SkButtonHandler handler) { pressedDown += handler; }
    public void RemoveDownHandler(SkButtonHandler handler) { pressedDown -= handler; }
    public void AddUpHandler(SkButtonHandler handler) { released += handler; }
    public void RemoveUpHandler(SkButtonHandler handler) { released -= handler; }

    void Raise(SkButtonHandler handlers)
    {
        if (handlers != null)
            handlers(this);
    }

    public void PlayButtonSound(AudioClip clip)
    {
        AudioSource source = GetComponent<AudioSource>();
        if (source != null && clip != null)
            source.PlayOneShot(clip, 1f);
    }

    public void ResolveSpriteIds()
    {
        downSpriteId = downSpriteName.Length != 0 ? sprite.IndexOfName(downSpriteName) : -1;
        upSpriteId = upSpriteName.Length != 0 ? sprite.IndexOfName(upSpriteName) : -1;
        pressedSpriteId = pressedSpriteName.Length != 0 ? sprite.IndexOfName(pressedSpriteName) : -1;
    }

    void Start()
    {
        Setup();
    }

    void Update()
    {
        PollPress();
    }

    void OnDisable()
    {
        ClearBusy();
    }

    public void Setup()
    {
        if (viewCamera == null)
        {
            for (Transform t = transform; t != null; t = t.parent)
            {
                Camera found = t.GetComponent<Camera>();
                if (found != null)
                {
                    viewCamera = found;
                    break;
                }
            }
        }
        if (viewCamera == null && SkOrthoCamera.GetMainInstance() != null)
            viewCamera = SkOrthoCamera.GetMainInstance().GetCamera();
        if (viewCamera == null)
            viewCamera = Camera.main;

        sprite = GetComponent<SkBaseSprite>();
        if (sprite != null)
            ResolveSpriteIds();

        if (GetComponent<Collider>() == null)
        {
            BoxCollider box = gameObject.AddComponent<BoxCollider>();
            Vector3 size = box.size;
            size.z = 0.2f;
            box.size = size;
        }
        if ((downSound != null || upSound != null || pressedSound != null) && GetComponent<AudioSource>() == null)
            gameObject.AddComponent<AudioSource>().playOnAwake = false;
    }

    // Whether a press at this screen point starts over the button with nothing in front of it.
    bool StartsOverButton(Vector3 screenPoint)
    {
        Ray ray = viewCamera.ScreenPointToRay(screenPoint);
        RaycastHit hit;
        if (!GetComponent<Collider>().Raycast(ray, out hit, OwnHitDistance))
            return false;
        return !Physics.Raycast(ray, hit.distance - 0.01f);
    }

    public void PollPress()
    {
        if (busy || viewCamera == null)
            return;
        if (Input.multiTouchEnabled)
        {
            int count = Input.touchCount;
            for (int i = 0; i < count; i++)
            {
                Touch touch = Input.GetTouch(i);
                if (touch.phase != TouchPhase.Began)
                    continue;
                if (StartsOverButton(new Vector3(touch.position.x, touch.position.y, 0f)))
                {
                    StartCoroutine(MakePressRoutine(touch.fingerId));
                    return;
                }
            }
        }
        if (Input.GetMouseButtonDown(0) && StartsOverButton(Input.mousePosition))
            StartCoroutine(MakePressRoutine(-1));
    }

    /// Ends a press being tracked: the flag is cleared and a scale left mid-press is restored.
    public void ClearBusy()
    {
        if (busy)
            transform.localScale = restScale;
        busy = false;
    }

    void ShowSprite(int id)
    {
        if (id != -1 && sprite != null)
            sprite.SetSpriteById(id);
    }
}
