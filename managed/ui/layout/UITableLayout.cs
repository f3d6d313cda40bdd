using System.Collections.Generic;
using QuarnEngine;

/// Called after a UITableLayout has arranged its children.
public delegate void TableRepositionedHandler();

/// Arranges the direct children of its object in a table: cells fill a row from left to right, rows
/// follow downward or upward, every column is as wide and every row as tall as the box round its
/// cells (measured from the widgets under each child). It lays out at start and in the late update
/// after a request, optionally sorted by name and skipping inactive children, and can keep the
/// table inside the clipped or scrolling panel above it.
public class UITableLayout : MonoBehaviour
{
    /// The way the rows of a UITableLayout follow each other.
    public enum FillDirection
    {
        /// Each row below the one before.
        Downward = 0,
        /// Each row above the one before.
        Upward = 1,
    }

    /// Called after every arrangement, once the panel has been told; null for none.
    public TableRepositionedHandler repositionedHandler;
    UIDrawPanel panel;
    UIScrollPanel scrollPanel;
    readonly List<Transform> children = new List<Transform>();
    /// The cells on a row before the next row starts; 0 or less puts every child on one row.
    public int columnCount;
    /// Whether the rows go downward (the default) or upward from the object.
    public FillDirection fillDirection = FillDirection.Downward;
    /// The space added on each side of every cell, in the object's local units.
    public Vector2 cellPadding = Vector2.zero;
    /// Whether the children are placed in name order (the invariant culture's) rather than the hierarchy's.
    public bool sortByName;
    /// Whether inactive children are left out (on by default).
    public bool skipInactive = true;
    /// Set it to have the next late update arrange the children again.
    public bool repositionRequested;
    /// Whether, from Start on, each arrangement keeps the table inside the clipped panel above it, or brings a scrolling panel above back inside its clip.
    public bool keepInsidePanel;
    bool started;

    /// Orders two transforms by name the invariant culture's way, the order sortByName uses.
    public static int CompareByName(Transform a, Transform b)
    {
        return UIKitHelpers.CompareNames(a.name, b.name);
    }

    /// The children the table lays out, in their order; gathered once and kept until the next Reposition.
    public List<Transform> Children
    {
        get
        {
            if (children.Count == 0)
            {
                Transform t = transform;
                for (int i = 0; i < t.childCount; ++i)
                {
                    Transform child = t.GetChild(i);
                    if (child == null || child.gameObject == null)
                        continue;
                    if (skipInactive && !UIKitHelpers.IsActive(child.gameObject))
                        continue;
                    children.Add(child);
                }
                if (sortByName)
                    children.Sort(CompareByName);
            }
            return children;
        }
    }

    /// Finds the panels above when keepInsidePanel is set and arranges the children for the first time.
    public void Start()
    {
        started = true;
        if (keepInsidePanel)
        {
            panel = UIKitHelpers.FindInSelfOrAncestors<UIDrawPanel>(gameObject);
            scrollPanel = UIKitHelpers.FindInSelfOrAncestors<UIScrollPanel>(gameObject);
        }
        Reposition();
    }

    /// Arranges the children again when repositionRequested is set.
    public void LateUpdate()
    {
        if (repositionRequested)
        {
            repositionRequested = false;
            Reposition();
        }
    }

    /// Gathers the children afresh and lays them out now, updates the panel above and calls repositionedHandler; before Start it only asks for an arrangement.
    public void Reposition()
    {
        if (!started)
        {
            repositionRequested = true;
            return;
        }
        children.Clear();
        List<Transform> list = Children;
        if (list.Count > 0)
            LayOut(list);
        if (scrollPanel != null)
        {
            scrollPanel.UpdateScrollBars(true);
            scrollPanel.ConstrainToClip(true);
        }
        else if (panel != null)
        {
            panel.KeepInside(transform, true);
        }
        if (repositionedHandler != null)
            repositionedHandler();
    }

    /// Places the given transforms as the table's cells, sized by the widget boxes under each, without telling panels or the handler.
    public void LayOut(List<Transform> list)
    {
        int n = list.Count;
        int cols = columnCount > 0 ? columnCount : n;
        int rows = columnCount > 0 ? n / columnCount + 1 : 1;
        Bounds[,] cells = new Bounds[rows, cols];
        Bounds[] columnBoxes = new Bounds[cols];
        Bounds[] rowBoxes = new Bounds[rows];
        int c = 0, r = 0;
        for (int i = 0; i < n; ++i)
        {
            Transform child = list[i];
            Bounds b = UIKitMath.GetWidgetLocalBounds(child);
            Vector3 scale = child.localScale;
            Vector3 min = b.min, max = b.max;
            min.ScaleInPlace(scale);
            max.ScaleInPlace(scale);
            b.SetMinMax(min, max);
            cells[r, c] = b;
            columnBoxes[c].GrowToInclude(b);
            rowBoxes[r].GrowToInclude(b);
            if (++c >= columnCount && columnCount > 0)
            {
                c = 0;
                ++r;
            }
        }
        c = 0;
        r = 0;
        float xOffset = 0f, yOffset = 0f;
        for (int i = 0; i < n; ++i)
        {
            Transform child = list[i];
            Bounds b = cells[r, c], col = columnBoxes[c], row = rowBoxes[r];
            Vector3 p = child.localPosition;
            p.x = xOffset + b.extents.x - b.center.x + (b.min.x - col.min.x) + cellPadding.x;
            float rowFit = ((b.max.y - b.min.y) - (row.max.y - row.min.y)) * 0.5f;
            if (fillDirection == FillDirection.Downward)
                p.y = -yOffset - b.extents.y - b.center.y + rowFit - cellPadding.y;
            else
                p.y = yOffset + b.extents.y - b.center.y + rowFit - cellPadding.y;
            xOffset += (col.max.x - col.min.x) + cellPadding.x * 2f;
            child.localPosition = p;
            if (++c >= columnCount && columnCount > 0)
            {
                c = 0;
                ++r;
                xOffset = 0f;
                yOffset += row.size.y + cellPadding.y * 2f;
            }
        }
    }
}
