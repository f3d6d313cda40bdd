using System.Collections.Generic;
using QuarnEngine;

/// A handler of a layout's reshape, given how far its lower and upper corners moved (local space).
public delegate void SkUIReshaped(Vector3 minDelta, Vector3 maxDelta);

/// One object attached to a layout: it follows the edges it is pinned to when the layout is
/// resized. A sprite stretches, an anchored quad or a nested layout resizes, and any other object
/// moves. The stacking container reads the last three fields.
[System.Serializable]
public class SkUILayoutEntry
{
    /// A sprite that stretches to the edges it is pinned to; the first of the entry's kinds that is set.
    public SkBaseSprite sprite;
    /// An anchored quad that resizes with the edges it is pinned to, when there is no sprite.
    public SkUIAnchoredQuad quad;
    /// A nested layout that is reshaped with the edges it is pinned to, when there is no sprite or quad.
    public SkUILayoutRect layout;
    /// The entry's object: moved to follow its pinned edges when it has no sprite, quad or layout.
    public GameObject gameObj;
    /// Whether the entry follows the layout's left edge.
    public bool snapLeft;
    /// Whether the entry follows the layout's right edge.
    public bool snapRight;
    /// Whether the entry follows the layout's top edge.
    public bool snapTop;
    /// Whether the entry follows the layout's bottom edge.
    public bool snapBottom;
    /// In a layout stack: the entry keeps its own length along the stacking axis.
    public bool fixedSize;
    /// In a layout stack: the entry's share of the free length in percent (of what earlier percentages left); 0
    /// or less (-1 unless set) for none.
    public float sizePercent = -1f;
    /// In a layout stack: the entry's weight in sharing the length that fixed and percentage entries leave.
    public float weight = 1f;
    /// The entry object's world position at the start of the current reshape.
    public Vector3 savedPosition;

    /// A new entry that keeps its own length in a layout stack.
    public static SkUILayoutEntry FixedSizeEntry()
    {
        SkUILayoutEntry entry = new SkUILayoutEntry();
        entry.fixedSize = true;
        return entry;
    }
}

/// A rectangular region of a game object in its local space, with the pivot kept at the region's
/// upper-left corner (the region extends towards +x and -y), and the objects that follow its
/// edges. Optionally keeps the object's box collider equal to the region. `OnReshape` reports the
/// corner changes of every reshape.
public class SkUILayoutRect : MonoBehaviour
{
    /// The objects that follow the region's edges.
    public List<SkUILayoutEntry> layoutEntries = new List<SkUILayoutEntry>();
    /// Raised after every reshape, with the corner changes.
    public event SkUIReshaped OnReshape;
    /// The region's lower-left corner in local space ((0, -1, 0) unless set).
    public Vector3 boundsMin = new Vector3(0f, -1f, 0f);
    /// The region's upper-right corner in local space ((1, 0, 0) unless set).
    public Vector3 boundsMax = new Vector3(1f, 0f, 0f);
    /// Whether the object's box collider is resized with the region.
    public bool fitCollider;

    /// The number of objects that follow the region's edges.
    public int EntryCount
    {
        get { return layoutEntries.Count; }
    }

    /// The region's lower-left corner in world space.
    public Vector3 GetMinBounds()
    {
        return transform.localToWorldMatrix.MultiplyPoint(boundsMin);
    }

    /// The region's upper-right corner in world space.
    public Vector3 GetMaxBounds()
    {
        return transform.localToWorldMatrix.MultiplyPoint(boundsMax);
    }

    /// Reshapes by nothing, so that the pivot and every entry are brought in line with the region again.
    public void Refresh()
    {
        Reshape(Vector3.zero, Vector3.zero, true);
    }

    /// Moves the region's lower corner by `dMin` and its upper corner by `dMax` (local space), keeps
    /// the pivot at the upper-left corner, and moves or resizes the entries by the edges they are
    /// pinned to; with `updateEntries` false the entries only keep their world positions.
    public virtual void Reshape(Vector3 dMin, Vector3 dMax, bool updateEntries)
    {
        foreach (SkUILayoutEntry entry in layoutEntries)
            entry.savedPosition = entry.gameObj.transform.position;
        Vector3 tl = MovePivotToTopLeft(dMin, dMax, true);
        if (fitCollider)
        {
            BoxCollider box = GetComponent<BoxCollider>();
            if (box != null)
            {
                box.center = box.center + (dMin + dMax) / 2f - tl;
                box.size = box.size + dMax - dMin;
            }
        }
        foreach (SkUILayoutEntry entry in layoutEntries)
            ReshapeEntry(entry, dMin, dMax, updateEntries);
        SkUIReshaped handlers = OnReshape;
        if (handlers != null)
            handlers(dMin, dMax);
    }

    /// Grows the region by the deltas, then moves the pivot to its upper-left corner: through the
    /// transform's frame, or as a plain world offset (the container's form). Answers the corner
    /// that was taken out of the bounds.
    protected Vector3 MovePivotToTopLeft(Vector3 dMin, Vector3 dMax, bool throughFrame)
    {
        boundsMin += dMin;
        boundsMax += dMax;
        Vector3 tl = new Vector3(boundsMin.x, boundsMax.y, 0f);
        transform.position = transform.position + (throughFrame ? transform.localToWorldMatrix.MultiplyVector(tl) : tl);
        boundsMin -= tl;
        boundsMax -= tl;
        return tl;
    }

    void ReshapeEntry(SkUILayoutEntry entry, Vector3 dMin, Vector3 dMax, bool updateEntries)
    {
        Transform t = entry.gameObj.transform;
        // Undo the move the pivot change gave to objects parented under the layout.
        Vector3 moved = transform.worldToLocalMatrix.MultiplyVector(t.position - entry.savedPosition);
        Vector3 eMin = -moved, eMax = -moved;
        if (updateEntries)
        {
            if (entry.snapLeft)
                eMin.x += dMin.x;
            else if (entry.snapRight)
                eMin.x += dMax.x;
            if (entry.snapBottom)
                eMin.y += dMin.y;
            else if (entry.snapTop)
                eMin.y += dMax.y;
            if (entry.snapRight)
                eMax.x += dMax.x;
            else if (entry.snapLeft)
                eMax.x += dMin.x;
            if (entry.snapTop)
                eMax.y += dMax.y;
            else if (entry.snapBottom)
                eMax.y += dMin.y;
        }
        if (entry.sprite != null || entry.quad != null || entry.layout != null)
        {
            // This layout's frame to the entry's: local-to-world, then the entry's world-to-local.
            Matrix4x4 m = t.worldToLocalMatrix * transform.localToWorldMatrix;
            eMin = m.MultiplyVector(eMin);
            eMax = m.MultiplyVector(eMax);
        }
        if (entry.sprite != null)
            entry.sprite.ResizeToBounds(eMin, eMax);
        else if (entry.quad != null)
            entry.quad.Reshape(eMin, eMax);
        else if (entry.layout != null)
            entry.layout.Reshape(eMin, eMax, true);
        else
        {
            Vector3 p = eMin;
            if (entry.snapLeft && entry.snapRight)
                p.x = (eMin.x + eMax.x) / 2f;
            if (entry.snapTop && entry.snapBottom)
                p.y = (eMin.y + eMax.y) / 2f;
            t.position = t.position + p;
        }
    }

    /// Reshapes so that the region spans the two world points.
    public void SetBounds(Vector3 worldMin, Vector3 worldMax)
    {
        Matrix4x4 w = transform.worldToLocalMatrix;
        Reshape(w.MultiplyPoint(worldMin) - boundsMin, w.MultiplyPoint(worldMax) - boundsMax, true);
    }

    /// Makes the region the object's box collider; the children and the collider keep their world
    /// places while the pivot moves to the box's upper-left corner.
    public void FitToCollider()
    {
        BoxCollider box = GetComponent<Collider>() as BoxCollider;
        if (box == null)
            return;
        Bounds bounds = box.bounds;
        Matrix4x4 w = transform.worldToLocalMatrix;
        Vector3 p0 = transform.position;
        Reshape(w.MultiplyPoint(bounds.min) - boundsMin, w.MultiplyPoint(bounds.max) - boundsMax, true);
        Vector3 off = w.MultiplyVector(transform.position - p0);
        for (int i = 0; i < transform.childCount; i++)
        {
            Transform child = transform.GetChild(i);
            child.localPosition = child.localPosition - off;
        }
        box.center = box.center - off;
        fitCollider = true;
    }
}
