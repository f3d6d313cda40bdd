using System.Collections.Generic;
using System.Text;
using QuarnEngine;

/// One entry of a text log: the text as added and its wrapped lines (none until wrapped).
public class UITextLogEntry
{
    public string entryText;
    public string[] entryLines;
}

/// Keeps the latest entries of a log, wraps them with a label's font and shows in that label the
/// window of lines that fits its height, counted from the first line or from the last. The wheel
/// scrolls it while the log holds the selection (a touch screen has no hover).
public class UITextLog : MonoBehaviour
{
    public enum ScrollMode
    {
        FromTop = 0,
        FromBottom = 1,
    }

    public UITextLabel targetLabel;
    public char[] lineSeparator = new char[] { '\n' };
    [System.NonSerialized] public List<UITextLogEntry> entries = new List<UITextLogEntry>();
    public ScrollMode mode = ScrollMode.FromTop;
    public float maxWidth;
    public float maxHeight;
    public int maxEntries = 50;
    public bool wheelScrolls = true;
    [System.NonSerialized] public float scrollOffset;
    [System.NonSerialized] public bool hasAttention;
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

    public void Add(string text) { Add(text, true); }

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

    public void OnSelectionChanged(bool selected)
    {
        hasAttention = selected;
    }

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
