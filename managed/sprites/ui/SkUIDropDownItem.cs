using QuarnEngine;

public delegate void SkUIDropDownItemEvent(SkUIDropDownItem entry);

/// One entry of a drop-down list: a clone of the list's template with a caption, its own item for
/// taps and a highlight button the list keeps on exactly one entry while open.
public class SkUIDropDownItem : SkUIControl
{
    public SkLabelMesh caption;
    public SkUIUpDownHoverButton highlightButton;
    public event SkUIDropDownItemEvent OnItemChosen;
    public float itemHeight;
    public int entryIndex;

    /// Written texts are committed at once, so the entry's bounds are current.
    public string Text
    {
        get { return caption == null ? "" : caption.GetText(); }
        set
        {
            caption.SetText(value);
            caption.FlushPendingCommits();
        }
    }

    public int EntryIndex
    {
        get { return entryIndex; }
        set { entryIndex = value; }
    }

    void OnEnable()
    {
        if (sourceItem != null)
            sourceItem.OnTap += HandleTap;
    }

    void OnDisable()
    {
        if (sourceItem != null)
            sourceItem.OnTap -= HandleTap;
    }

    public void HandleTap()
    {
        SkUIDropDownItemEvent handlers = OnItemChosen;
        if (handlers != null)
            handlers(this);
    }
}
