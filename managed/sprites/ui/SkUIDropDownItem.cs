using QuarnEngine;

/// A handler of a drop-down entry's choice, given the entry.
public delegate void SkUIDropDownItemEvent(SkUIDropDownItem entry);

/// One entry of a drop-down list: a clone of the list's template with a caption, its own item for
/// taps and a highlight button the list keeps on exactly one entry while open.
public class SkUIDropDownItem : SkUIControl
{
    /// The label that shows the entry's text.
    public SkLabelMesh caption;
    /// The button that shows the entry highlighted; the list keeps exactly one entry highlighted while open.
    public SkUIUpDownHoverButton highlightButton;
    /// Raised when the entry's item is tapped.
    public event SkUIDropDownItemEvent OnItemChosen;
    /// The entry's height in the list's local units, used to stack entries when the list has no layouts.
    public float itemHeight;
    /// The entry's index in the list.
    public int entryIndex;

    /// The entry's caption text (empty without a caption); a written text is committed at once, so the entry's
    /// bounds are current.
    public string Text
    {
        get { return caption == null ? "" : caption.GetText(); }
        set
        {
            caption.SetText(value);
            caption.FlushPendingCommits();
        }
    }

    /// The entry's index in the list; the list sets it.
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

    /// Raises OnItemChosen with the entry: what a tap on its item does.
    public void HandleTap()
    {
        SkUIDropDownItemEvent handlers = OnItemChosen;
        if (handlers != null)
            handlers(this);
    }
}
