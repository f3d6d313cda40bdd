using QuarnEngine;

/// A draw panel's record of one transform between itself and a widget: what was seen at the last
/// change, and this frame's change state (-1 undecided, 0 unchanged, 1 changed).
public class UITrackedTransform
{
    /// The transform tracked.
    public Transform target;
    /// The widget on the tracked transform, or null for a transform between the panel and its
    /// widgets.
    public UIWidget widget;
    /// The tracked transform's game object.
    public GameObject targetObject;
    /// The in-view state of a transform without a widget (-1 undecided, 0 out of view, 1 in view).
    public int ownInViewState = -1;
    /// Whether the target was shown (a widget: live and not transparent; otherwise active in the
    /// hierarchy) at the last change.
    public bool wasActive;
    /// The target's local position at the last change.
    public Vector3 seenPosition;
    /// The target's local rotation at the last change.
    public Quaternion seenRotation;
    /// The target's local scale at the last change.
    public Vector3 seenScale;
    /// The widget's alpha within the panel at the last change.
    public float seenAlpha;
    /// This frame's change state: -1 undecided, 0 unchanged, 1 changed.
    public int changeState = -1;

    /// Starts tracking the transform, taking its local position, rotation and scale as seen.
    public UITrackedTransform(Transform target)
    {
        this.target = target;
        targetObject = target.gameObject;
        seenPosition = target.localPosition;
        seenRotation = target.localRotation;
        seenScale = target.localScale;
    }

    /// The in-view state (-1 undecided, 0 out of view, 1 in view): the widget's own when there is
    /// one.
    public int InViewState
    {
        get { return widget != null ? widget.InViewState : ownInViewState; }
        set
        {
            if (widget != null)
                widget.InViewState = value;
            else
                ownInViewState = value;
        }
    }

    /// True when the target moved or its shown state or alpha changed since the last change, which
    /// then becomes the seen state; clears the transform's hasChanged flag.
    public bool DetectChange(UIDrawPanel panel)
    {
        bool hasWidget = widget != null;
        float a = hasWidget ? widget.AlphaIn(panel) : 0f;
        // The panel calls this only for live targets, so their objects exist.
        bool active = hasWidget ? widget.IsLive && a > 0.001f : targetObject.activeInHierarchy;
        bool changed = active != wasActive;
        if (hasWidget)
        {
            if (a != seenAlpha)
            {
                seenAlpha = a;
                changed = true;
            }
        }
        if (changed || target.hasChanged)
        {
            target.hasChanged = false;
            wasActive = active;
            seenPosition = target.localPosition;
            seenRotation = target.localRotation;
            seenScale = target.localScale;
            return true;
        }
        return false;
    }
}
