using QuarnEngine;

public delegate void SkUIHoverChanged(SkUIHoverItem item);

/// Shows the over object while the pointer is over its item and the out object otherwise, and
/// reports each change of the over state through `OnHoverChanged` and `hoverChangedMessage`.
public class SkUIHoverItem : SkUIControl
{
    public GameObject outStateObject;
    public GameObject overStateObject;
    public string hoverChangedMessage = "";
    public event SkUIHoverChanged OnHoverChanged;
    public bool pointerOver;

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

    public void ShowState()
    {
        SetObjectActiveIfPresent(overStateObject, pointerOver);
        SetObjectActiveIfPresent(outStateObject, !pointerOver);
    }
}
