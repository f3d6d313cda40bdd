using QuarnEngine;

/// Makes a physics body hop left or right on the arrow keys or a touch either side of the screen's
/// centre, shows a ready or a hopping sprite, and counts (and destroys) the triggers it touches on
/// a label that follows it without turning with it.
public class SkHopController : MonoBehaviour
{
    public const string NoLabelError = "SkHopController needs a count label authored as its child";
    public const string ReadySprite = "hop_ready";
    public const string HoppingSprite = "hop_jump";
    public const string FirstHint = "Hop to collect the stars";
    public const string SecondHint = "Keep hopping";
    public const string KeyboardHint = "Use the arrow keys";
    public const string TouchHint = "Touch left or right";

    public SkLabelMesh countLabel;
    public SkLabelMesh hintLabel;
    public SkBaseSprite sprite;
    public Vector3 labelOffset = Vector3.zero;
    public bool started;
    public float hopInterval = 1f;
    public float hopForce = 500f;
    public float spinForce = 50f;
    public int pickupCount;
    public float hopTimer;
    public float hopDirection;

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

    /// Right of the centre, the exact centre included, hops right.
    public static float DirectionOfTouch(float x, float screenWidth)
    {
        return x - screenWidth * 0.5f >= 0f ? 1f : -1f;
    }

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
