using QuarnEngine;

/// A draw panel's record of one transform between itself and a widget: what was seen at the last
/// change, and this frame's change state (-1 undecided, 0 unchanged, 1 changed).
public class UITrackedTransform
{
    public Transform target;
    public UIWidget widget;
    public GameObject targetObject;
    public int ownInViewState = -1;
    public bool wasActive;
    public Vector3 seenPosition;
    public Quaternion seenRotation;
    public Vector3 seenScale;
    public float seenAlpha;
    public int changeState = -1;

    public UITrackedTransform(Transform target)
    {
        this.target = target;
        targetObject = target.gameObject;
        seenPosition = target.localPosition;
        seenRotation = target.localRotation;
        seenScale = target.localScale;
    }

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
