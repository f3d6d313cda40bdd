using QuarnEngine;

/// A layout that owns nested layouts as its entries and arranges them itself on every reshape
/// (instead of pinning them to its edges), then raises `OnLayoutChanged`. `contentSize` is the
/// length the content needs along the stacking axis and the region's extent across it.
public abstract class SkUILayoutGroup : SkUILayoutRect
{
    /// Raised after every reshape, once the nested layouts are arranged.
    public event System.Action OnLayoutChanged;
    /// The length the content needs along the stacking axis, and the region's extent across it, as of the last
    /// arrangement.
    public Vector2 contentSize;

    /// The length the content needs along the stacking axis, and the region's extent across it.
    public Vector2 ContentSize
    {
        get { return contentSize; }
    }

    /// Adds a nested layout at the end, under this object, with the entry's sizing, and re-arranges.
    public void AddLayout(SkUILayoutRect layout, SkUILayoutEntry entry)
    {
        InsertLayout(layout, entry, layoutEntries.Count);
    }

    /// Inserts a nested layout at that place, under this object, with the entry's sizing, and re-arranges.
    public void InsertLayout(SkUILayoutRect layout, SkUILayoutEntry entry, int index)
    {
        entry.gameObj = layout.gameObject;
        entry.layout = layout;
        layoutEntries.Insert(index, entry);
        layout.transform.parent = transform;
        Refresh();
    }

    /// Removes the first entry holding the layout and detaches it; re-arranges in every case.
    public void RemoveLayout(SkUILayoutRect layout)
    {
        for (int i = 0; i < layoutEntries.Count; i++)
        {
            if (layoutEntries[i].layout == layout)
            {
                layoutEntries.RemoveAt(i);
                layout.transform.parent = null;
                break;
            }
        }
        Refresh();
    }

    /// Resizes the region (the pivot goes to its upper-left corner as a plain world offset), then
    /// re-arranges; entries are not pinned and `OnReshape` is not raised.
    public override void Reshape(Vector3 dMin, Vector3 dMax, bool updateEntries)
    {
        MovePivotToTopLeft(dMin, dMax, false);
        ArrangeEntries();
        System.Action handlers = OnLayoutChanged;
        if (handlers != null)
            handlers();
    }

    /// Places the nested layouts within the region and sets contentSize.
    public abstract void ArrangeEntries();
}

/// Stacks the nested layouts from top to bottom (or left to right). Each entry's length along the
/// axis is its own (fixed size), a percentage of the free length (each percentage of the share
/// earlier percentages left), or a weighted part of what remains; margins at both ends and equal
/// spacing between neighbours.
public class SkUILayoutStack : SkUILayoutGroup
{
    /// Whether the layouts are stacked left to right (in place of top to bottom).
    public bool horizontal;
    /// Whether each layout spans the region across the stacking axis, less the margins (in place of keeping its
    /// own span).
    public bool expandAcross = true;
    /// The space kept at both ends of each axis, in local units.
    public Vector2 margin;
    /// The space between neighbouring layouts, in local units.
    public float spacing;

    float AlongExtent(SkUILayoutRect layout)
    {
        return horizontal ? layout.boundsMax.x - layout.boundsMin.x : layout.boundsMax.y - layout.boundsMin.y;
    }

    static float Component(Vector3 v, int axis)
    {
        return axis == 0 ? v.x : v.y;
    }

    // An entry's span across the stacking axis (0 x, 1 y): the region minus the margins, or the
    // nested layout's own span brought into this frame by `m`.
    void Across(SkUILayoutRect nested, Matrix4x4 m, int axis, float acrossMargin, out float low, out float high)
    {
        if (expandAcross)
        {
            low = Component(boundsMin, axis) + acrossMargin;
            high = Component(boundsMax, axis) - acrossMargin;
        }
        else
        {
            low = Component(m.MultiplyPoint(nested.boundsMin), axis);
            high = Component(m.MultiplyPoint(nested.boundsMax), axis);
        }
    }

    /// Stacks the nested layouts in order: fixed ones at their own length, percentage ones at their share,
    /// weighted ones in the rest, with margins and spacing.
    public override void ArrangeEntries()
    {
        int n = layoutEntries.Count;
        if (n == 0)
            return;
        float free = horizontal ? AlongExtent(this) - 2f * margin.x : AlongExtent(this) - 2f * margin.y;
        free -= spacing * (n - 1);
        float share = 1f, rest = free, weightSum = 0f;
        float[] lengths = new float[n];
        for (int i = 0; i < n; i++)
        {
            SkUILayoutEntry entry = layoutEntries[i];
            if (entry.fixedSize)
            {
                lengths[i] = AlongExtent(entry.layout);
                rest -= lengths[i];
            }
            else if (entry.sizePercent > 0f)
            {
                float f = share * entry.sizePercent / 100f;
                lengths[i] = free * f;
                rest -= lengths[i];
                share -= f;
            }
            else
                weightSum += entry.weight;
        }
        for (int i = 0; i < n; i++)
        {
            SkUILayoutEntry entry = layoutEntries[i];
            if (!entry.fixedSize && !(entry.sizePercent > 0f))
                lengths[i] = rest * entry.weight / weightSum;
        }
        float gaps = spacing * (n - 1);
        contentSize = horizontal ? new Vector2(2f * margin.x + gaps, boundsMax.y - boundsMin.y)
                                 : new Vector2(boundsMax.x - boundsMin.x, 2f * margin.y + gaps);
        float o = 0f;
        Matrix4x4 c = transform.localToWorldMatrix;
        for (int i = 0; i < n; i++)
        {
            SkUILayoutRect nested = layoutEntries[i].layout;
            // The nested layout's local frame to this one's: its local-to-world, then this world-to-local.
            Matrix4x4 m = transform.worldToLocalMatrix * layoutEntries[i].gameObj.transform.localToWorldMatrix;
            Vector3 a = Vector3.zero, b = Vector3.zero;
            if (horizontal)
            {
                Across(nested, m, 1, margin.y, out a.y, out b.y);
                a.x = boundsMin.x + margin.x + o;
                b.x = a.x + lengths[i];
            }
            else
            {
                Across(nested, m, 0, margin.x, out a.x, out b.x);
                b.y = boundsMax.y - margin.y - o;
                a.y = b.y - lengths[i];
            }
            nested.SetBounds(c.MultiplyPoint(a), c.MultiplyPoint(b));
            o += lengths[i] + spacing;
            if (horizontal)
                contentSize.x += lengths[i];
            else
                contentSize.y += lengths[i];
        }
    }
}
