using System.Collections.Generic;
using QuarnEngine;

/// A drop-down selector: its open button shows and hides a column of entries cloned from a hidden
/// template, a label shows the chosen text, and choosing an entry closes the column and reports the
/// selection. Entry objects are made on demand and reused: a shorter list only hides the surplus.
public class SkUIDropDownList : MonoBehaviour
{
    /// The name every cloned entry object gets.
    public const string EntryObjectName = "DropDownEntry";

    public SkUIItem openButton;
    public SkLabelMesh selectionLabel;
    public SkUIDropDownItem itemTemplate;
    public string[] initialEntries;
    public List<string> entries = new List<string>();
    public string selectionChangedMessage = "";
    public List<SkUIDropDownItem> itemObjects = new List<SkUIDropDownItem>();
    public SkUILayoutRect headerLayout;
    public SkUILayoutRect itemLayout;
    public event System.Action OnSelectionChanged;
    public float headerHeight;
    public int initialIndex;
    public int chosenIndex;
    public bool isOpen;

    /// Writing does not rebuild the entries: `RebuildItems` does.
    public List<string> Entries
    {
        get { return entries; }
        set { entries = value; }
    }

    /// Every write reports, also of the current index.
    public int ChosenIndex
    {
        get { return chosenIndex; }
        set
        {
            chosenIndex = System.Math.Max(0, System.Math.Min(value, entries.Count - 1));
            ShowSelection();
        }
    }

    public string ChosenText
    {
        get { return chosenIndex >= 0 && chosenIndex < entries.Count ? entries[chosenIndex] : ""; }
    }

    public GameObject MessageTarget
    {
        get { return openButton == null ? null : openButton.messageTarget; }
        set
        {
            if (openButton != null && openButton.messageTarget != value)
                openButton.messageTarget = value;
        }
    }

    public SkUILayoutRect HeaderLayout
    {
        get { return headerLayout; }
        set { headerLayout = value; }
    }

    public SkUILayoutRect ItemLayout
    {
        get { return itemLayout; }
        set { itemLayout = value; }
    }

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

    public void Open()
    {
        isOpen = true;
        int shown = System.Math.Min(entries.Count, itemObjects.Count);
        for (int i = 0; i < shown; i++)
            itemObjects[i].gameObject.SetActive(true);
        if (chosenIndex >= 0 && chosenIndex < shown && itemObjects[chosenIndex].highlightButton != null)
            itemObjects[chosenIndex].highlightButton.IsHighlighted = true;
    }

    public void Close()
    {
        isOpen = false;
        foreach (SkUIDropDownItem entry in itemObjects)
            entry.gameObject.SetActive(false);
    }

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
