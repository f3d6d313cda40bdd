using System.Collections.Generic;
using QuarnEngine;

/// The order a UIGridLayout fills its cells in.
public enum GridFillOrder
{
    /// Left to right along a row, then the next row down.
    AcrossFirst = 0,
    /// Top to bottom down a column, then the next column to the right.
    DownFirst = 1,
}

/// Places the direct children of its object on a grid of equal cells, each child at its cell's
/// top-left corner with its own depth (z) kept, filled row by row or column by column and wrapped
/// after maxPerLine. It arranges once at start and again in the update after a request; a
/// scrolling panel above is told to recompute its bars after every arrangement.
public class UIGridLayout : MonoBehaviour
{
    /// The order the cells are filled in (along rows first by default).
    public GridFillOrder fillOrder = GridFillOrder.AcrossFirst;
    /// The most children on a row (a column when filling down first) before the next one starts; 0 or less for one line.
    public int maxPerLine;
    /// The width of a cell in the object's local units (200 by default).
    public float cellWidth = 200f;
    /// The height of a cell in the object's local units (200 by default).
    public float cellHeight = 200f;
    /// Set it to have the next update arrange the children again.
    public bool repositionRequested;
    /// Whether the children are placed in name order (the invariant culture's) rather than the hierarchy's.
    public bool sortByName;
    /// Whether inactive children are left out, their cells going to the next (on by default).
    public bool skipInactive = true;
    bool started;

    /// Orders two transforms by name the invariant culture's way, the order sortByName uses.
    public static int CompareNames(Transform a, Transform b)
    {
        return UIKitHelpers.CompareNames(a.name, b.name);
    }

    /// Arranges the children for the first time.
    public void Start()
    {
        started = true;
        Reposition();
    }

    /// Arranges the children again when repositionRequested is set.
    public void Update()
    {
        if (repositionRequested)
        {
            repositionRequested = false;
            Reposition();
        }
    }

    /// Places the children on the grid now and has a scrolling panel above recompute its bars; before Start it only asks for an arrangement.
    public void Reposition()
    {
        if (!started)
        {
            repositionRequested = true;
            return;
        }
        Transform t = transform;
        int i = 0, n = 0;
        if (sortByName)
        {
            List<Transform> list = new List<Transform>();
            for (int c = 0; c < t.childCount; ++c)
            {
                Transform child = t.GetChild(c);
                if (child != null && (!skipInactive || UIKitHelpers.IsActive(child.gameObject)))
                    list.Add(child);
            }
            list.Sort(CompareNames);
            for (int c = 0; c < list.Count; ++c)
                Place(list[c], ref i, ref n);
        }
        else
        {
            for (int c = 0; c < t.childCount; ++c)
            {
                Transform child = t.GetChild(c);
                if (skipInactive && !UIKitHelpers.IsActive(child.gameObject))
                    continue;
                Place(child, ref i, ref n);
            }
        }
        UIScrollPanel scroll = UIKitHelpers.FindInSelfOrAncestors<UIScrollPanel>(gameObject);
        if (scroll != null)
            scroll.UpdateScrollBars(true);
    }

    void Place(Transform child, ref int i, ref int n)
    {
        float z = child.localPosition.z;
        child.localPosition = fillOrder == GridFillOrder.AcrossFirst
            ? new Vector3(cellWidth * i, -cellHeight * n, z)
            : new Vector3(cellWidth * n, -cellHeight * i, z);
        if (++i >= maxPerLine && maxPerLine > 0)
        {
            ++n;
            i = 0;
        }
    }
}
