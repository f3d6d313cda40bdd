using QuarnEngine;

/// A handler of a hover item's change of over state, given the hover item.
public delegate void SkUIHoverChanged(SkUIHoverItem item);

/// Shows the over object while the pointer is over its item and the out object otherwise, and
/// reports each change of the over state through `OnHoverChanged` and `hoverChangedMessage`.
public class SkUIHoverItem : SkUIControl
{
    /// The object shown while the pointer is not over the item; may be null.
    public GameObject outStateObject;
    /// The object shown while the pointer is over the item; may be null.
    public GameObject overStateObject;
    /// The method called on the message target at each change of the over state, with the hover item; empty for
    /// none.
    public string hoverChangedMessage = "";
    /// Raised at each change of the over state, after the state objects switch.
    public event SkUIHoverChanged OnHoverChanged;
    /// Whether the pointer is over the item, as last reported.
    public bool pointerOver;

    /// Whether the pointer is over the item; a change switches the state objects, raises OnHoverChanged and
    /// sends hoverChangedMessage.
    public bool PointerOver
    {
        get { return pointerOver; }
        set
        {
            if (value == pointerOver)
                return;
            pointerOver = value;
            ShowState();
            SkUIHoverChanged handlers = OnHoverChanged;
            if (handlers != null)
                handlers(this);
            NotifyTarget(hoverChangedMessage, this);
        }
    }

    void Awake()
    {
        ShowState();
    }

    void OnEnable()
    {
        if (sourceItem != null)
            LinkHover(HandleHoverStart, HandleHoverEnd, true);
    }

    void OnDisable()
    {
        if (sourceItem != null)
            LinkHover(HandleHoverStart, HandleHoverEnd, false);
    }

    void HandleHoverStart()
    {
        PointerOver = true;
    }

    void HandleHoverEnd()
    {
        PointerOver = false;
    }

    /// Activates the over or the out object to match the over state.
    public void ShowState()
    {
        SetObjectActiveIfPresent(overStateObject, pointerOver);
        SetObjectActiveIfPresent(outStateObject, !pointerOver);
    }
}
