using System.Collections.Generic;
using QuarnEngine;

/// A drop-down selector: its open button shows and hides a column of entries cloned from a hidden
/// template, a label shows the chosen text, and choosing an entry closes the column and reports the
/// selection. Entry objects are made on demand and reused: a shorter list only hides the surplus.
public class SkUIDropDownList : MonoBehaviour
{
    /// The name every cloned entry object gets.
    public const string EntryObjectName = "DropDownEntry";

    /// The item whose press opens and closes the column; its message target gets the selection message.
    public SkUIItem openButton;
    /// The label that shows the chosen text; may be null.
    public SkLabelMesh selectionLabel;
    /// The hidden entry the entries are cloned from; the list hides it when it wakes.
    public SkUIDropDownItem itemTemplate;
    /// The texts the list starts with, added to entries when it wakes.
    public string[] initialEntries;
    /// The entries' texts, in order.
    public List<string> entries = new List<string>();
    /// The method called on the message target, with the list, at every selection report; empty for none.
    public string selectionChangedMessage = "";
    /// The entry objects made so far, in order; those beyond the entries are hidden.
    public List<SkUIDropDownItem> itemObjects = new List<SkUIDropDownItem>();
    /// With itemLayout, the layout whose bottom edge the first entry hangs from; may be null.
    public SkUILayoutRect headerLayout;
    /// With headerLayout, the layout whose height spaces the entries; may be null.
    public SkUILayoutRect itemLayout;
    /// Raised at every selection report, even of the same index, before the message is sent.
    public event System.Action OnSelectionChanged;
    /// The space above the first entry when the list has no layouts, in local units.
    public float headerHeight;
    /// The index chosen when the list wakes.
    public int initialIndex;
    /// The index of the chosen entry.
    public int chosenIndex;
    /// Whether the column of entries is shown.
    public bool isOpen;

    /// The entries' texts; writing does not rebuild the entries: `RebuildItems` does.
    public List<string> Entries
    {
        get { return entries; }
        set { entries = value; }
    }

    /// The index of the chosen entry; writing clamps it to the entries, shows its text and reports the
    /// selection, also for the current index.
    public int ChosenIndex
    {
        get { return chosenIndex; }
        set
        {
            chosenIndex = System.Math.Max(0, System.Math.Min(value, entries.Count - 1));
            ShowSelection();
        }
    }

    /// The chosen entry's text; empty when there is none.
    public string ChosenText
    {
        get { return chosenIndex >= 0 && chosenIndex < entries.Count ? entries[chosenIndex] : ""; }
    }

    /// The open button's message target, which gets the selection message; null without an open button.
    public GameObject MessageTarget
    {
        get { return openButton == null ? null : openButton.messageTarget; }
        set
        {
            if (openButton != null && openButton.messageTarget != value)
                openButton.messageTarget = value;
        }
    }

    /// The layout whose bottom edge the first entry hangs from (with ItemLayout).
    public SkUILayoutRect HeaderLayout
    {
        get { return headerLayout; }
        set { headerLayout = value; }
    }

    /// The layout whose height spaces the entries (with HeaderLayout).
    public SkUILayoutRect ItemLayout
    {
        get { return itemLayout; }
        set { itemLayout = value; }
    }

    /// Whether the column of entries is shown.
    public bool IsOpen
    {
        get { return isOpen; }
    }

    void Awake()
    {
        if (initialEntries != null)
            entries.AddRange(initialEntries);
        chosenIndex = initialIndex;
        if (itemTemplate != null)
            itemTemplate.gameObject.SetActive(false);
        RebuildItems();
    }

    void OnEnable()
    {
        if (openButton != null)
            openButton.OnPressStart += ToggleOpen;
    }

    void OnDisable()
    {
        if (openButton != null)
            openButton.OnPressStart -= ToggleOpen;
    }

    void OnDestroy()
    {
        foreach (SkUIDropDownItem entry in itemObjects)
        {
            if (entry == null)
                continue;
            entry.OnItemChosen -= HandleItemChosen;
            if (entry.highlightButton != null)
                entry.highlightButton.OnHighlightChanged -= HandleItemHighlight;
        }
    }

    /// Makes entry objects for the entries (reusing those there are, hiding the surplus), places and captions
    /// them, then reports the selection.
    public void RebuildItems()
    {
        for (int i = entries.Count; i < itemObjects.Count; i++)
            itemObjects[i].gameObject.SetActive(false);
        while (itemObjects.Count < entries.Count)
            itemObjects.Add(CreateItem());
        for (int i = 0; i < entries.Count; i++)
        {
            SkUIDropDownItem entry = itemObjects[i];
            Vector3 position = entry.transform.localPosition;
            if (headerLayout != null && itemLayout != null)
                position.y = headerLayout.boundsMin.y - i * (itemLayout.boundsMax.y - itemLayout.boundsMin.y);
            else
                position.y = -headerHeight - i * entry.itemHeight;
            entry.transform.localPosition = position;
            if (entry.caption != null)
                entry.Text = entries[i];
            entry.EntryIndex = i;
        }
        ShowSelection();
    }

    SkUIDropDownItem CreateItem()
    {
        GameObject clone = (GameObject)Object.Instantiate(itemTemplate.gameObject);
        clone.name = EntryObjectName;
        Transform template = itemTemplate.transform;
        clone.transform.parent = transform;
        clone.transform.localPosition = template.localPosition;
        clone.transform.localRotation = template.localRotation;
        clone.transform.localScale = template.localScale;
        SkUIDropDownItem entry = clone.GetComponent<SkUIDropDownItem>();
        // An entry's item is its own: a clone whose reference did not survive the copy takes the
        // clone's item (the clone is inactive, so the controls subscribe at their first enable).
        SkUIItem ownItem = clone.GetComponent<SkUIItem>();
        if (entry.sourceItem == null)
            entry.sourceItem = ownItem;
        entry.OnItemChosen += HandleItemChosen;
        entry.highlightButton = clone.GetComponent<SkUIUpDownHoverButton>();
        if (entry.highlightButton != null)
        {
            if (entry.highlightButton.sourceItem == null)
                entry.highlightButton.sourceItem = ownItem;
            entry.highlightButton.OnHighlightChanged += HandleItemHighlight;
        }
        return entry;
    }

    void ShowSelection()
    {
        if (chosenIndex < 0 || chosenIndex >= entries.Count)
            chosenIndex = 0;
        if (selectionLabel != null)
        {
            selectionLabel.SetText(ChosenText);
            selectionLabel.FlushPendingCommits();
        }
        System.Action handlers = OnSelectionChanged;
        if (handlers != null)
            handlers();
        GameObject target = MessageTarget;
        if (target != null && !string.IsNullOrEmpty(selectionChangedMessage))
            target.SendMessage(selectionChangedMessage, this, SendMessageOptions.RequireReceiver);
    }

    /// Shows the entries and highlights the chosen one.
    public void Open()
    {
        isOpen = true;
        int shown = System.Math.Min(entries.Count, itemObjects.Count);
        for (int i = 0; i < shown; i++)
            itemObjects[i].gameObject.SetActive(true);
        if (chosenIndex >= 0 && chosenIndex < shown && itemObjects[chosenIndex].highlightButton != null)
            itemObjects[chosenIndex].highlightButton.IsHighlighted = true;
    }

    /// Hides every entry.
    public void Close()
    {
        isOpen = false;
        foreach (SkUIDropDownItem entry in itemObjects)
            entry.gameObject.SetActive(false);
    }

    /// Opens a closed list or closes an open one: what a press of the open button does.
    public void ToggleOpen()
    {
        if (isOpen)
            Close();
        else
            Open();
    }

    void HandleItemChosen(SkUIDropDownItem entry)
    {
        if (isOpen)
            Close();
        ChosenIndex = entry.EntryIndex;
    }

    void HandleItemHighlight(SkUIUpDownHoverButton button)
    {
        if (!button.IsHighlighted)
            return;
        foreach (SkUIDropDownItem entry in itemObjects)
            if (entry.highlightButton != null && entry.highlightButton != button)
                entry.highlightButton.IsHighlighted = false;
    }
}
