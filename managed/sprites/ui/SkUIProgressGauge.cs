using QuarnEngine;

/// Shows a value from 0 to 1 with the first bar kind that is set: a repeat sprite sized (value, 1),
/// a transform scaled in x, or a nine-slice sprite stretched in x from its border-only width to its
/// authored width. Reaching 1 reports completion once (event, then message) until the value drops
/// below 1 again.
public class SkUIProgressGauge : MonoBehaviour
{
    public Transform scaledBar;
    public SkPatternSprite repeatBar;
    public SkNineSliceSprite slicedBar;
    public GameObject messageTarget;
    public string completedMessage = "";
    public event System.Action OnCompleted;
    public bool slicedSizesReady;
    public Vector2 emptySlicedSize;
    public Vector2 fullSlicedSize;
    public Vector2 currentSlicedSize;
    public float level;
    public bool isComplete;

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
