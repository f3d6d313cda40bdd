using System.Collections.Generic;
using QuarnEngine;

public delegate void TableRepositionedHandler();

/// Arranges the direct children of its object in a table: cells fill a row from left to right, rows
/// follow downward or upward, every column is as wide and every row as tall as the box round its
/// cells (measured from the widgets under each child). It lays out at start and in the late update
/// after a request, optionally sorted by name and skipping inactive children, and can keep the
/// table inside the clipped or scrolling panel above it.
public class UITableLayout : MonoBehaviour
{
    public enum FillDirection { Downward = 0, Upward = 1 }

    public TableRepositionedHandler repositionedHandler;
    UIDrawPanel panel;
    UIScrollPanel scrollPanel;
    readonly List<Transform> children = new List<Transform>();
    public int columnCount;
    public FillDirection fillDirection = FillDirection.Downward;
    public Vector2 cellPadding = Vector2.zero;
    public bool sortByName;
    public bool skipInactive = true;
    public bool repositionRequested;
    public bool keepInsidePanel;
    bool started;

    public static int CompareByName(Transform a, Transform b)
    {
        return UIKitHelpers.CompareNames(a.name, b.name);
    }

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

    public void LateUpdate()
    {
        if (repositionRequested)
        {
            repositionRequested = false;
            Reposition();
        }
    }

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
