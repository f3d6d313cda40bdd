using QuarnEngine;

/// Told of a button's press, hold, release or click.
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
    /// The camera whose view the presses are tested through.
    public Camera viewCamera;
    /// The sprite shown while the button is held down with the pointer over it.
    public string downSpriteName = SkKitNames.ButtonDownSprite;
    /// The sprite shown at rest.
    public string upSpriteName = SkKitNames.ButtonUpSprite;
    /// The sprite shown for pressedHoldTime after a click.
    public string pressedSpriteName = SkKitNames.ButtonUpSprite;
    /// Played when the pointer goes down on (or back onto) the button.
    public AudioClip downSound;
    /// Played when a held pointer leaves the button.
    public AudioClip upSound;
    /// Played on a click.
    public AudioClip pressedSound;
    /// The game object that gets messageName on a click.
    public GameObject targetObject;
    /// The message sent to targetObject on a click.
    public string messageName = "";
    /// The sprite on the button's game object, found by Setup; null when it has none.
    [System.NonSerialized] public SkBaseSprite sprite;
    /// The index of downSpriteName in the sprite's collection, found by Setup: -1 (the sprite is left as
    /// it is) for an empty name or one the collection lacks.
    [System.NonSerialized] public int downSpriteId = -1;
    /// The index of upSpriteName in the sprite's collection, found by Setup: -1 for an empty name or one
    /// the collection lacks.
    [System.NonSerialized] public int upSpriteId = -1;
    /// The index of pressedSpriteName in the sprite's collection, found by Setup: -1 for an empty name or
    /// one the collection lacks.
    [System.NonSerialized] public int pressedSpriteId = -1;
    /// True while a press is being followed; no new press starts meanwhile.
    [System.NonSerialized] public bool busy;
    /// How much the button grows while held down.
    public float pressScale = 1.1f;
    /// The seconds the grow and shrink take.
    public float scaleTime = 0.05f;
    /// The seconds the pressed sprite shows after a click.
    public float pressedHoldTime = 0.3f;
    /// Whether the click message carries the button's game object.
    public bool sendSender;

    event SkButtonHandler clicked;
    event SkButtonHandler held;
    event SkButtonHandler pressedDown;
    event SkButtonHandler released;

    // The local scale before the press began, restored when a press is cut short.
    [System.NonSerialized] Vector3 restScale;

    // Ray casts against the button's own collider have no practical limit.
    const float OwnHitDistance = 100000000f;

    /// Calls the handler on every click (a release over the button).
    public void AddClickHandler(SkButtonHandler handler) { clicked += handler; }
    /// Stops calling the handler on clicks.
    public void RemoveClickHandler(SkButtonHandler handler) { clicked -= handler; }
    /// Calls the handler every frame the button is held with the pointer over it.
    public void AddHeldHandler(SkButtonHandler handler) { held += handler; }
    /// Stops calling the handler while held.
    public void RemoveHeldHandler(SkButtonHandler handler) { held -= handler; }
    /// Calls the handler when the pointer goes down on (or back onto) the button.
    public void AddDownHandler(SkButtonHandler handler) { pressedDown += handler; }
    /// Stops calling the handler on presses.
    public void RemoveDownHandler(SkButtonHandler handler) { pressedDown -= handler; }
    /// Calls the handler when a held pointer leaves the button or is released over it.
    public void AddUpHandler(SkButtonHandler handler) { released += handler; }
    /// Stops calling the handler on releases.
    public void RemoveUpHandler(SkButtonHandler handler) { released -= handler; }

    void Raise(SkButtonHandler handlers)
    {
        if (handlers != null)
            handlers(this);
    }

    /// Plays the clip once on the button's AudioSource, when it has one.
    public void PlayButtonSound(AudioClip clip)
    {
        AudioSource source = GetComponent<AudioSource>();
        if (source != null && clip != null)
            source.PlayOneShot(clip, 1f);
    }

    /// Looks up the three sprite names in the button's sprite collection; a name it lacks is logged and
    /// leaves its id at -1, so that state shows no other sprite in its place.
    public void ResolveSpriteIds()
    {
        downSpriteId = SpriteIdOf(downSpriteName);
        upSpriteId = SpriteIdOf(upSpriteName);
        pressedSpriteId = SpriteIdOf(pressedSpriteName);
    }

    int SpriteIdOf(string spriteName)
    {
        if (string.IsNullOrEmpty(spriteName))
            return -1;
        SkSpriteCatalog catalog = sprite.collection;
        int index = catalog == null ? -1 : catalog.IndexOfNameOr(spriteName, -1);
        if (index == -1)
            Debug.LogError("SkButton on \"" + gameObject.name + "\": its sprite's collection has no sprite named \"" + spriteName + "\"", this);
        return index;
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

    /// Finds the sprite, the sprite ids and the camera; Start runs it.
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

    /// Starts following a press that began over the button this frame; Update runs it.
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
