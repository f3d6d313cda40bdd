using QuarnEngine;

/// Makes a physics body hop left or right on the arrow keys or a touch either side of the screen's
/// centre, shows a ready or a hopping sprite, and counts (and destroys) the triggers it touches on
/// a label that follows it without turning with it.
public class SkHopController : MonoBehaviour
{
    /// The error logged at start-up when the count label is missing or not the controller's child.
    public const string NoLabelError = "SkHopController needs a count label authored as its child";
    /// The name of the sprite shown while a hop is allowed.
    public const string ReadySprite = "hop_ready";
    /// The name of the sprite shown while the body hops.
    public const string HoppingSprite = "hop_jump";
    /// The hint label's text before the first hop.
    public const string FirstHint = "Hop to collect the stars";
    /// The hint label's text from the first hop request on.
    public const string SecondHint = "Keep hopping";
    /// The count label's text before the first hop on a platform with a keyboard.
    public const string KeyboardHint = "Use the arrow keys";
    /// The count label's text before the first hop on a touch platform.
    public const string TouchHint = "Touch left or right";

    /// The label that shows the pickup count (first a how-to hint), authored as the controller's child and
    /// detached at start-up to follow without turning.
    public SkLabelMesh countLabel;
    /// The label that shows the hints; may be null.
    public SkLabelMesh hintLabel;
    /// The sprite on the controller's object that shows the ready or hopping sprite, found at start-up.
    public SkBaseSprite sprite;
    /// The count label's offset from the body, taken at start-up.
    public Vector3 labelOffset = Vector3.zero;
    /// Whether the first hop was requested.
    public bool started;
    /// The time after a hop before the next one is allowed, in seconds.
    public float hopInterval = 1f;
    /// The hop's push, sideways and up alike, applied as an impulse times the fixed step.
    public float hopForce = 500f;
    /// The hop's turn about z, applied as an impulse times the fixed step.
    public float spinForce = 50f;
    /// The number of triggers the body has touched.
    public int pickupCount;
    /// The time left before the next hop is allowed, in seconds; below 0 a hop is allowed.
    public float hopTimer;
    /// The direction of the hop asked for this step: 1 right, -1 left, 0 none.
    public float hopDirection;

    /// True when a hop is allowed.
    public bool CanHop
    {
        get { return hopTimer < 0f; }
    }

    void Start()
    {
        sprite = GetComponent<SkBaseSprite>();
        if (countLabel == null)
        {
            Debug.LogError(NoLabelError, this);
            enabled = false;
            return;
        }
        if (countLabel.transform.parent != transform)
        {
            Debug.LogError(NoLabelError, this);
            enabled = false;
        }
        labelOffset = countLabel.transform.position - transform.position;
        countLabel.transform.parent = null;
        Show(hintLabel, FirstHint);
        int platform = (int)Application.platform;
        bool keyboard = platform >= 0 && platform <= 5 || platform == 7;
        Show(countLabel, keyboard ? KeyboardHint : TouchHint);
        Application.targetFrameRate = 60;
    }

    static void Show(SkLabelMesh label, string text)
    {
        if (label == null)
            return;
        label.SetText(text);
        label.FlushPendingCommits();
    }

    void Update()
    {
        hopTimer -= Time.deltaTime;
        string wanted = hopTimer < 0f ? ReadySprite : HoppingSprite;
        if (sprite != null)
        {
            SkSpriteEntry current = sprite.GetCurrentDefinition();
            if (current == null || current.name != wanted)
                sprite.SetSpriteByName(wanted);
        }
        if (hopTimer < 0f)
        {
            float direction = 0f;
            if (Input.GetKeyDown(KeyCode.RightArrow))
                direction = 1f;
            else if (Input.GetKeyDown(KeyCode.LeftArrow))
                direction = -1f;
            foreach (Touch touch in Input.touches)
                if (touch.phase == TouchPhase.Began)
                {
                    direction = DirectionOfTouch(touch.position.x, Screen.width);
                    break;
                }
            if (direction != 0f)
                Request(direction);
        }
        if (countLabel != null)
            countLabel.transform.position = transform.position + labelOffset;
    }

    /// The hop direction of a touch at x on a screen that wide: 1 from the centre (included) rightwards, else -1.
    public static float DirectionOfTouch(float x, float screenWidth)
    {
        return x - screenWidth * 0.5f >= 0f ? 1f : -1f;
    }

    /// Asks for a hop in that direction (1 right, -1 left) at the next fixed step; the first request also shows
    /// the second hint and the count.
    public void Request(float direction)
    {
        if (!started)
        {
            Show(hintLabel, SecondHint);
            Show(countLabel, pickupCount.ToString());
            started = true;
        }
        hopDirection = direction;
    }

    // A hop is pushed only when one was requested and allowed: a step without a request leaves
    // the body to fall.
    void FixedUpdate()
    {
        if (hopTimer < 0f && hopDirection != 0f)
        {
            hopTimer = hopInterval;
            float step = Time.deltaTime;
            Rigidbody body = GetComponent<Rigidbody>();
            if (body != null)
            {
                body.AddForce(new Vector3(hopDirection * hopForce, hopForce, 0f) * step, ForceMode.Impulse);
                body.AddTorque(new Vector3(0f, 0f, -hopDirection * spinForce) * step, ForceMode.Impulse);
            }
        }
        hopDirection = 0f;
    }

    // The engine refuses to destroy objects immediately inside its trigger messages (it logs an
    // error and keeps the object, which a later entry would count again): the pickup goes at the
    // end of this frame.
    void OnTriggerEnter(Collider other)
    {
        Object.Destroy(other.gameObject);
        pickupCount += 1;
        Show(countLabel, pickupCount.ToString());
    }
}
