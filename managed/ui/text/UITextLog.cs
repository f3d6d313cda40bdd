using System.Collections.Generic;
using System.Text;
using QuarnEngine;

/// One entry of a text log: the text as added and its wrapped lines (none until wrapped).
public class UITextLogEntry
{
    /// The text as added.
    public string entryText;
    /// The text's wrapped lines; null until wrapped.
    public string[] entryLines;
}

/// Keeps the latest entries of a log, wraps them with a label's font and shows in that label the
/// window of lines that fits its height, counted from the first line or from the last. The wheel
/// scrolls it while the log holds the selection (a touch screen has no hover).
public class UITextLog : MonoBehaviour
{
    /// Which end of the log the window of lines is counted from.
    public enum ScrollMode
    {
        /// The window starts at the first line, and the wheel scrolls down from there.
        FromTop = 0,
        /// The window ends at the last line, so the newest entries show, and the wheel scrolls back from there.
        FromBottom = 1,
    }

    /// The label the lines are shown in, its wrap width set to 0; null at wake-up takes the label on the object.
    public UITextLabel targetLabel;
    /// The characters the wrapped text of an entry is split into lines at (a line feed).
    public char[] lineSeparator = new char[] { '\n' };
    /// The entries kept, oldest first; not saved.
    [System.NonSerialized] public List<UITextLogEntry> entries = new List<UITextLogEntry>();
    /// Which end the window of lines is counted from (the top by default).
    public ScrollMode mode = ScrollMode.FromTop;
    /// The width the entries wrap at, in the log object's local units; 0 or less at wake-up takes the width of the object's collider.
    public float maxWidth;
    /// The height of the window of lines, in the log object's local units; 0 or less at wake-up takes the height of the object's collider, and still none shows every line.
    public float maxHeight;
    /// The most entries kept; adding one more drops the oldest (50 by default).
    public int maxEntries = 50;
    /// Whether the scroll wheel scrolls the log while it holds the selection (on by default).
    public bool wheelScrolls = true;
    /// How many lines the window is scrolled from its end; not saved.
    [System.NonSerialized] public float scrollOffset;
    /// Whether the log holds the selection, so that the wheel scrolls it; not saved.
    [System.NonSerialized] public bool hasAttention;
    /// The number of wrapped lines of all entries; not saved.
    [System.NonSerialized] public int totalLines;

    void Awake()
    {
        if (targetLabel == null)
            targetLabel = GetComponent<UITextLabel>();
        if (targetLabel != null)
            targetLabel.WrapWidth = 0;
        Collider c = GetComponent<Collider>();
        if (c != null)
        {
            Vector3 size = c.bounds.size;
            Vector3 lossy = transform.lossyScale;
            if (maxHeight <= 0f && lossy.y != 0f)
                maxHeight = size.y / lossy.y;
            if (maxWidth <= 0f && lossy.x != 0f)
                maxWidth = size.x / lossy.x;
        }
    }

    /// Adds an entry and shows the log again.
    public void Add(string text) { Add(text, true); }

    /// Adds an entry (dropping the oldest past maxEntries), and shows the log again when refresh is set.
    public void Add(string text, bool refresh)
    {
        UITextLogEntry entry;
        if (entries.Count < maxEntries || entries.Count == 0)
        {
            entry = new UITextLogEntry();
        }
        else
        {
            entry = entries[0];
            entries.RemoveAt(0);
        }
        entry.entryText = text;
        entry.entryLines = null;
        entries.Add(entry);
        if (WrapPending())
            CountLines();
        if (refresh)
            UpdateVisibleText();
    }

    /// Removes every entry and shows the empty log.
    public void Clear()
    {
        entries.Clear();
        totalLines = 0;
        UpdateVisibleText();
    }

    bool HasFont { get { return targetLabel != null && targetLabel.Font != null; } }

    // Wraps every entry that has no lines yet (entries added before the label had a font are
    // wrapped when the label can first show them); false without a label or font.
    bool WrapPending()
    {
        if (!HasFont)
            return false;
        UITextLabel label = targetLabel;
        float scale = label.GetCachedTransform().localScale.y;
        float width = scale != 0f ? maxWidth / scale : maxWidth;
        foreach (UITextLogEntry e in entries)
        {
            if (e.entryLines != null)
                continue;
            string wrapped = label.Font.WrapToWidth(e.entryText ?? "", width, label.maxLines, label.parseMarkup, label.spriteStyle);
            e.entryLines = (wrapped ?? "").Split(lineSeparator);
        }
        return true;
    }

    void CountLines()
    {
        int n = 0;
        foreach (UITextLogEntry e in entries)
            n += e.entryLines != null ? e.entryLines.Length : 0;
        totalLines = n;
    }

    /// Wraps the entries not yet wrapped and shows in the label the window of lines that fits maxHeight; nothing without a label with a font.
    public void UpdateVisibleText()
    {
        if (!WrapPending())
            return;
        CountLines();
        UITextLabel label = targetLabel;
        float scale = label.GetCachedTransform().localScale.y;
        int window = maxHeight > 0f && scale != 0f ? Mathf.FloorToInt(maxHeight / scale) : 100000;
        int skip = Mathf.RoundToInt(scrollOffset);
        if (skip + window > totalLines)
        {
            skip = Mathf.Max(0, totalLines - window);
            scrollOffset = skip;
        }
        if (mode == ScrollMode.FromBottom)
            skip = Mathf.Max(0, totalLines - window - skip);
        StringBuilder result = new StringBuilder();
        int shown = 0;
        foreach (UITextLogEntry e in entries)
        {
            foreach (string line in e.entryLines)
            {
                if (shown >= window)
                    break;
                if (skip > 0)
                {
                    --skip;
                    continue;
                }
                if (result.Length > 0)
                    result.Append(UIKitNames.LogLineBreak);
                result.Append(line);
                ++shown;
            }
            if (shown >= window)
                break;
        }
        label.Text = result.ToString();
    }

    /// Gives the log the wheel's attention while it is selected.
    public void OnSelectionChanged(bool selected)
    {
        hasAttention = selected;
    }

    /// Scrolls the window by ten lines a wheel step, while the log has the attention and wheelScrolls is set.
    public void OnScrollWheel(float delta)
    {
        if (!hasAttention || !wheelScrolls)
            return;
        if (mode == ScrollMode.FromBottom)
            scrollOffset = Mathf.Max(0f, scrollOffset + delta * 10f);
        else
            scrollOffset = Mathf.Max(0f, scrollOffset - delta * 10f);
        UpdateVisibleText();
    }
}
