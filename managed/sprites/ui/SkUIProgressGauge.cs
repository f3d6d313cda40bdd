using QuarnEngine;

/// Shows a value from 0 to 1 with the first bar kind that is set: a repeat sprite sized (value, 1),
/// a transform scaled in x, or a nine-slice sprite stretched in x from its border-only width to its
/// authored width. Reaching 1 reports completion once (event, then message) until the value drops
/// below 1 again.
public class SkUIProgressGauge : MonoBehaviour
{
    /// A bar shown by its x scale, set to the level; used when there is no repeat bar.
    public Transform scaledBar;
    /// A repeat sprite sized (level, 1); the first bar kind used when set.
    public SkPatternSprite repeatBar;
    /// A nine-slice sprite stretched in x with the level; used when there is neither a repeat nor a scaled bar.
    public SkNineSliceSprite slicedBar;
    /// The object that receives completedMessage; null sends none.
    public GameObject messageTarget;
    /// The method called on messageTarget, with the gauge, when the level reaches 1; empty for none.
    public string completedMessage = "";
    /// Raised when the level reaches 1, once until it drops below 1 again.
    public event System.Action OnCompleted;
    /// Whether the nine-slice bar's empty and full sizes are taken (PrepareSlicedSizes).
    public bool slicedSizesReady;
    /// The nine-slice bar's size at level 0: its two side borders alone.
    public Vector2 emptySlicedSize;
    /// The nine-slice bar's size at level 1: its size as authored.
    public Vector2 fullSlicedSize;
    /// The nine-slice bar's size at the current level.
    public Vector2 currentSlicedSize;
    /// The value shown, from 0 to 1.
    public float level;
    /// Whether the level has reached 1 (and completion was reported) and not dropped since.
    public bool isComplete;

    /// The value shown, kept within 0 and 1; while playing, setting it resizes the bar and, on reaching 1,
    /// reports completion (event, then message).
    public float Level
    {
        get { return level; }
        set
        {
            level = Mathf.Clamp01(value);
            if (!Application.isPlaying)
                return;
            ShowLevel();
            if (!isComplete && level == 1f)
            {
                isComplete = true;
                System.Action handlers = OnCompleted;
                if (handlers != null)
                    handlers();
                if (messageTarget != null && !string.IsNullOrEmpty(completedMessage))
                    messageTarget.SendMessage(completedMessage, this, SendMessageOptions.RequireReceiver);
            }
            else if (isComplete && level < 1f)
                isComplete = false;
        }
    }

    void ShowLevel()
    {
        if (repeatBar != null)
            repeatBar.PanelSize = new Vector2(level, 1f);
        else if (scaledBar != null)
        {
            Vector3 s = scaledBar.localScale;
            scaledBar.localScale = new Vector3(level, s.y, s.z);
        }
        else if (slicedBar != null)
        {
            PrepareSlicedSizes();
            currentSlicedSize = new Vector2(Mathf.Lerp(emptySlicedSize.x, fullSlicedSize.x, level), fullSlicedSize.y);
            slicedBar.PanelSize = currentSlicedSize;
        }
    }

    /// The nine-slice sizes at 0 (the two side borders alone) and at 1 (the authored size), once.
    public void PrepareSlicedSizes()
    {
        if (slicedSizesReady)
            return;
        if (slicedBar != null)
        {
            SkSpriteEntry definition = slicedBar.GetCurrentDefinition();
            fullSlicedSize = slicedBar.PanelSize;
            float borders = slicedBar.marginLeft + slicedBar.marginRight;
            float width = definition == null ? 0f : borders * definition.bounds[1].x / definition.texelExtent.x;
            emptySlicedSize = new Vector2(width, fullSlicedSize.y);
        }
        slicedSizesReady = true;
    }

    void Start()
    {
        PrepareSlicedSizes();
        Level = level;
    }
}
