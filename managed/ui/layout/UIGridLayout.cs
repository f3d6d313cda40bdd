using System.Collections.Generic;
using QuarnEngine;

public enum GridFillOrder { AcrossFirst = 0, DownFirst = 1 }

/// Places the direct children of its object on a grid of equal cells, each child at its cell's
/// top-left corner with its own depth (z) kept, filled row by row or column by column and wrapped
/// after maxPerLine. It arranges once at start and again in the update after a request; a
/// scrolling panel above is told to recompute its bars after every arrangement.
public class UIGridLayout : MonoBehaviour
{
    public GridFillOrder fillOrder = GridFillOrder.AcrossFirst;
    public int maxPerLine;
    public float cellWidth = 200f;
    public float cellHeight = 200f;
    public bool repositionRequested;
    public bool sortByName;
    public bool skipInactive = true;
    bool started;

    public static int CompareNames(Transform a, Transform b)
    {
        return UIKitHelpers.CompareNames(a.name, b.name);
    }

    public void Start()
    {
        started = true;
        Reposition();
    }

    public void Update()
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
