using System.Collections.Generic;
using QuarnEngine;

/// The clipping modes of a draw panel, as the ints its ClipMode takes.
public static class UIClipMode
{
    /// No clipping: every widget is drawn.
    public const int Unclipped = 0;
    /// Cut at the clip region's edge, drawn with the shader's " (Mask)" variant.
    public const int Masked = 1;
    /// The same as Masked: cut at the clip region's edge with the " (Mask)" variant.
    public const int MaskedAlpha = 2;
    /// Faded out over the feather width inside the clip region's edge, with the shader's
    /// " (Feather)" variant.
    public const int Feathered = 3;
}

/// Turns the widgets below it into draw calls: records the transforms between itself and each
/// widget, finds what changed each frame, lets changed widgets refill or re-transform their
/// geometry into panel space and rebuilds one batch per touched material in depth order. A panel
/// that clips leaves the widgets outside its clip region out of the draw (not while the region
/// keeps moving), ignores pointer hits outside it, and cuts or fades its widgets at its edge.
public partial class UIDrawPanel : MonoBehaviour
{
    /// Batches are filled with at most this many vertices (whole quads, below the batch's limit);
    /// more geometry of one material goes into further batches.
    public const int BatchVertexCapacity = UIMeshBatch.VertexLimit - 4;

    Dictionary<Transform, UITrackedTransform> trackedByTransform = new Dictionary<Transform, UITrackedTransform>();
    // The records in tracking order: the per-frame walks read them without a look-up by key.
    List<UITrackedTransform> trackedOrder = new List<UITrackedTransform>();
    UIList<UIWidget> members = new UIList<UIWidget>();
    UIList<Material> dirtyMaterials = new UIList<Material>();
    UIList<UIMeshBatch> batches = new UIList<UIMeshBatch>();
    UIList<Vector3> scratchPositions = new UIList<Vector3>();
    UIList<Vector3> scratchNormals = new UIList<Vector3>();
    UIList<Vector4> scratchTangents = new UIList<Vector4>();
    UIList<Vector2> scratchTexCoords = new UIList<Vector2>();
    UIList<Color32> scratchColors = new UIList<Color32>();
    Transform panelTransform;
    Camera viewCamera;
    List<UITrackedTransform> vanished = new List<UITrackedTransform>();
    /// When set, the batches get a normal and a tangent per vertex, for shaders that light the UI.
    public bool writeNormals;
    /// When set (and the panel does not clip), each batch first draws a depth-only pass with the
    /// "Quarn/UI Depth" shader.
    public bool depthPrepass;
    /// When set, the panel stops looking for moved transforms each frame; only widgets added,
    /// removed or changed, and culling switching on or off, rebuild it.
    public bool staticContent;
    int seenLayer = -1;
    bool resortPending;
    bool rescanPending;
    bool materialsPending;
    bool membershipChanged;
    float frameTime;

    static UIList<UITrackedTransform> ancestorScratch = new UIList<UITrackedTransform>();

    /// True while some material's batch waits to be rebuilt in the next late update.
    public bool MaterialsPending { get { return materialsPending; } }
    /// The widgets registered with the panel, in depth order after the next late update; the list
    /// itself, not a copy.
    public UIList<UIWidget> Members { get { return members; } }

    /// The panel's transform, looked up once.
    public Transform GetCachedTransform()
    {
        if (panelTransform == null)
            panelTransform = transform;
        return panelTransform;
    }

    /// The panel at or above t0; when there is none, a panel is added to t0's root (unless t0 is
    /// the root itself).
    public static UIDrawPanel ForTransform(Transform t0) { return ForTransform(t0, true); }

    /// The panel at or above t0; when there is none and create is set, a panel is added to t0's
    /// root (unless t0 is the root itself), else null.
    public static UIDrawPanel ForTransform(Transform t0, bool create)
    {
        Transform t = t0;
        UIDrawPanel panel = null;
        while (panel == null && t != null)
        {
            panel = t.gameObject.GetComponent<UIDrawPanel>();
            if (panel != null || t.parent == null)
                break;
            t = t.parent;
        }
        if (create && panel == null && t != t0)
        {
            panel = t.gameObject.AddComponent<UIDrawPanel>();
            ApplyLayerBelow(panel.GetCachedTransform(), panel.gameObject.layer);
        }
        return panel;
    }

    /// Puts every object below t on the layer, down to (not into) the next panels.
    public static void ApplyLayerBelow(Transform t, int layer)
    {
        for (int i = 0; i < t.childCount; ++i)
        {
            Transform c = t.GetChild(i);
            if (c.gameObject.GetComponent<UIDrawPanel>() == null)
            {
                c.gameObject.layer = layer;
                ApplyLayerBelow(c, layer);
            }
        }
    }

    UITrackedTransform TrackPath(Transform t)
    {
        UITrackedTransform first = null;
        Transform own = GetCachedTransform();
        for (; t != null && t != own; t = t.parent)
        {
            UITrackedTransform rec;
            if (!trackedByTransform.TryGetValue(t, out rec))
            {
                rec = new UITrackedTransform(t);
                trackedByTransform.Add(t, rec);
                trackedOrder.Add(rec);
            }
            if (first == null)
                first = rec;
        }
        return first;
    }

    // Drops the records of t and of ancestors only it kept; stops at a branch and at a record that
    // holds a widget of its own (the parent of a label still draws).
    void UntrackPath(Transform t)
    {
        Transform own = GetCachedTransform();
        bool first = true;
        while (t != null)
        {
            UITrackedTransform rec;
            if (!trackedByTransform.TryGetValue(t, out rec))
                break;
            if (!first && rec.widget != null)
                break;
            RemoveRecord(t);
            first = false;
            t = t.parent;
            if (t == null || t == own || t.childCount > 1)
                break;
        }
    }

    void RemoveRecord(Transform t)
    {
        UITrackedTransform rec;
        if (trackedByTransform.TryGetValue(t, out rec))
            trackedOrder.Remove(rec);
        trackedByTransform.Remove(t);
    }

    /// True when t is the panel's own transform or one it keeps a record of.
    public bool Tracks(Transform t)
    {
        return t == GetCachedTransform() || (t != null && trackedByTransform.ContainsKey(t));
    }

    /// The panel's record of t; null when it keeps none.
    public UITrackedTransform RecordFor(Transform t)
    {
        UITrackedTransform rec;
        if (t == null || !trackedByTransform.TryGetValue(t, out rec))
            return null;
        return rec;
    }

    void QueueDirty(Material m)
    {
        if (!IsQueued(m))
            dirtyMaterials.Add(m);
        materialsPending = true;
    }

    /// Adds the widget to the panel, tracking the transforms between them, and queues its
    /// material's batch for a rebuild; an error when the widget does not lie below the panel.
    public void Register(UIWidget w)
    {
        if (w == null)
            return;
        UITrackedTransform rec = TrackPath(w.GetCachedTransform());
        if (rec == null)
        {
            Debug.LogError(UIKitNames.NoPanelRootMessage + UIKitHelpers.DescribePath(w.gameObject) + UIKitNames.NoPanelRootHint, w.gameObject);
            return;
        }
        rec.widget = w;
        w.InViewState = 1;
        if (members.Contains(w))
            return;
        members.Add(w);
        QueueDirty(w.Material);
        resortPending = true;
        membershipChanged = true;
    }

    /// Removes the widget and the records only it kept, and queues its material's batch when it was
    /// in view.
    public void Unregister(UIWidget w)
    {
        if (w == null)
            return;
        UITrackedTransform rec = RecordFor(w.GetCachedTransform());
        if (rec != null)
        {
            if (rec.InViewState == 1)
                QueueDirty(w.Material);
            rec.widget = null;
            UntrackPath(w.GetCachedTransform());
        }
        members.Remove(w);
    }

    // One managed object stands for one engine material, so the queue compares references and
    // asks the engine nothing per widget.
    bool IsQueued(Material m)
    {
        for (int i = 0; i < dirtyMaterials.count; ++i)
            if (ReferenceEquals(dirtyMaterials.items[i], m))
                return true;
        return false;
    }

    /// Queues the material's batch for a rebuild in the next late update, and a depth re-sort of
    /// the widgets when resort is set; nothing for null.
    public void QueueMaterial(Material m, bool resort)
    {
        if (m == null)
            return;
        if (resort)
            resortPending = true;
        if (!IsQueued(m))
        {
            dirtyMaterials.Add(m);
            materialsPending = true;
        }
    }

    int InheritedChange(UITrackedTransform rec)
    {
        if (rec.changeState != -1)
            return rec.changeState;
        int state = 0;
        for (Transform p = rec.target.parent; p != null; p = p.parent)
        {
            UITrackedTransform up = RecordFor(p);
            if (up == null)
            {
                state = 0;
                break;
            }
            state = up.changeState;
            if (state != -1)
                break;
            ancestorScratch.Add(up);
            state = 0;
        }
        for (int i = 0; i < ancestorScratch.count; ++i)
            ancestorScratch[i].changeState = state;
        ancestorScratch.Clear();
        return state;
    }

    void ScanTransforms()
    {
        materialsPending = false;
        bool culling = clipMode != 0 && cullAfter < frameTime;
        bool transformsChanged = false;
        if (!staticContent || membershipChanged || culling != cullingLastFrame)
        {
            for (int i = 0; i < trackedOrder.Count; ++i)
            {
                UITrackedTransform rec = trackedOrder[i];
                if (rec.target == null)
                    vanished.Add(rec);
                else if (rec.DetectChange(this))
                {
                    rec.changeState = 1;
                    transformsChanged = true;
                }
                else
                {
                    rec.changeState = -1;
                }
            }
            foreach (UITrackedTransform rec in vanished)
            {
                trackedByTransform.Remove(rec.target);
                trackedOrder.Remove(rec);
            }
            vanished.Clear();
        }
        if (culling && !cullingLastFrame)
            rebuildAll = true;
        if (rebuildAll || transformsChanged || rescanPending)
        {
            for (int i = 0; i < trackedOrder.Count; ++i)
            {
                UITrackedTransform rec = trackedOrder[i];
                if (rec.widget == null)
                    continue;
                int visible = 1;
                if (culling || transformsChanged)
                {
                    if (rec.changeState == -1)
                        rec.changeState = InheritedChange(rec);
                    if (culling)
                        visible = (rebuildAll || rec.changeState == 1) ? (IsInView(rec.widget) ? 1 : 0) : rec.InViewState;
                }
                if (visible != rec.InViewState)
                    rec.changeState = 1;
                if (rec.changeState == 1 && (visible == 1 || rec.InViewState != 0))
                {
                    rec.InViewState = visible;
                    QueueDirty(rec.widget.Material);
                }
            }
        }
        cullingLastFrame = culling;
        rebuildAll = false;
        membershipChanged = false;
    }

    void RebuildWidgets()
    {
        for (int i = 0; i < trackedOrder.Count; ++i)
        {
            UITrackedTransform rec = trackedOrder[i];
            if (rec.InViewState == 1 && rec.widget != null)
            {
                if (rec.widget.BuildGeometry(this, worldToPanel, rec.changeState == 1))
                    QueueDirty(rec.widget.Material);
            }
            rec.changeState = 0;
        }
    }

    void FillBatch(Material m)
    {
        for (int i = members.count - 1; i >= 0; --i)
            if (members[i] == null)
                members.RemoveAt(i);
        UIList<Vector3> normals = writeNormals ? scratchNormals : null;
        UIList<Vector4> tangents = writeNormals ? scratchTangents : null;
        for (int i = 0; i < members.count; ++i)
        {
            UIWidget w = members[i];
            if (w.InViewState != 1 || !ReferenceEquals(w.Material, m))
                continue;
            if (RecordFor(w.GetCachedTransform()) != null)
                w.AppendTo(scratchPositions, scratchTexCoords, scratchColors, normals, tangents);
            else
                Debug.LogError(UIKitNames.UntrackedWidgetMessage + UIKitHelpers.DescribePath(w.gameObject), this);
        }
        int used = 0;
        if (scratchPositions.count > 0)
        {
            if (scratchPositions.count < UIMeshBatch.VertexLimit)
            {
                UploadTo(BatchFor(m, 0, true), scratchPositions, normals, tangents, scratchTexCoords, scratchColors);
                used = 1;
            }
            else
            {
                used = UploadInChunks(m, normals, tangents);
            }
        }
        // Batches of this material past those just filled have no geometry left.
        for (UIMeshBatch extra = BatchFor(m, used, false); extra != null; extra = BatchFor(m, used, false))
        {
            batches.Remove(extra);
            UIKitHelpers.DestroyNowIfEditing(extra.gameObject);
        }
        scratchPositions.Clear();
        scratchNormals.Clear();
        scratchTangents.Clear();
        scratchTexCoords.Clear();
        scratchColors.Clear();
    }

    void UploadTo(UIMeshBatch batch, UIList<Vector3> positions, UIList<Vector3> normals, UIList<Vector4> tangents,
                  UIList<Vector2> texCoords, UIList<Color32> colors)
    {
        batch.DepthPrepass = depthPrepass && clipMode == 0;
        batch.Upload(positions, normals, tangents, texCoords, colors);
    }

    // Geometry of one material past one mesh's limit: consecutive whole-quad slices, one batch
    // each. Returns the number of batches used.
    int UploadInChunks(Material m, UIList<Vector3> normals, UIList<Vector4> tangents)
    {
        int total = scratchPositions.count, used = 0;
        UIList<Vector3> p = new UIList<Vector3>(), n = normals != null ? new UIList<Vector3>() : null;
        UIList<Vector4> t = tangents != null ? new UIList<Vector4>() : null;
        UIList<Vector2> uv = new UIList<Vector2>();
        UIList<Color32> c = new UIList<Color32>();
        for (int start = 0; start < total; start += BatchVertexCapacity)
        {
            int end = System.Math.Min(total, start + BatchVertexCapacity);
            p.Clear(); uv.Clear(); c.Clear();
            if (n != null) { n.Clear(); t.Clear(); }
            for (int i = start; i < end; ++i)
            {
                p.Add(scratchPositions.items[i]);
                uv.Add(scratchTexCoords.items[i]);
                c.Add(scratchColors.items[i]);
                if (n != null)
                {
                    n.Add(normals.items[i]);
                    t.Add(tangents.items[i]);
                }
            }
            UploadTo(BatchFor(m, used, true), p, n, t, uv, c);
            ++used;
        }
        return used;
    }

    /// The panel's first batch of the material; made (on a new object kept across scene loads) when
    /// missing and create is set, else null.
    public UIMeshBatch BatchFor(Material m, bool create) { return BatchFor(m, 0, create); }

    // The index-th batch of material m (in creation order), made when missing and create is set.
    UIMeshBatch BatchFor(Material m, int index, bool create)
    {
        UIList<UIMeshBatch> live = LiveBatches;
        int seen = 0;
        for (int i = 0; i < live.count; ++i)
        {
            if (live[i].SharedMaterial == m)
            {
                if (seen == index)
                    return live[i];
                ++seen;
            }
        }
        if (!create)
            return null;
        GameObject go = new GameObject(UIKitNames.BatchNamePrefix + m.name + UIKitNames.BatchNameSuffix);
        Object.DontDestroyOnLoad(go);
        go.layer = gameObject.layer;
        UIMeshBatch batch = go.AddComponent<UIMeshBatch>();
        batch.SharedMaterial = m;
        batches.Add(batch);
        return batch;
    }

    /// The panel's batches, the destroyed ones removed first; the list itself, not a copy.
    public UIList<UIMeshBatch> LiveBatches
    {
        get
        {
            for (int i = batches.count - 1; i >= 0; --i)
                if (batches[i] == null)
                    batches.RemoveAt(i);
            return batches;
        }
    }

    void Start()
    {
        seenLayer = gameObject.layer;
        viewCamera = UIKitHelpers.FindCameraForLayer(seenLayer);
    }

    void OnEnable()
    {
        for (int i = 0; i < members.count; ++i)
            Register(members[i]);
        rescanPending = true;
    }

    void OnDisable()
    {
        for (int i = batches.count - 1; i >= 0; --i)
            if (batches[i] != null)
                UIKitHelpers.DestroyNowIfEditing(batches[i].gameObject);
        batches.Clear();
        dirtyMaterials.Clear();
        trackedByTransform.Clear();
        trackedOrder.Clear();
    }

    /// The panel's frame: finds moved and changed widgets, culls against the clip region, rebuilds
    /// their geometry and refills the batch of each touched material in depth order.
    public void LateUpdate()
    {
        frameTime = Time.realtimeSinceStartup;
        RefreshPanelMatrix();
        ScanTransforms();
        if (seenLayer != gameObject.layer)
        {
            seenLayer = gameObject.layer;
            viewCamera = UIKitHelpers.FindCameraForLayer(seenLayer);
            ApplyLayerBelow(GetCachedTransform(), seenLayer);
            UIList<UIMeshBatch> live = LiveBatches;
            for (int i = 0; i < live.count; ++i)
                live[i].gameObject.layer = seenLayer;
        }
        RebuildWidgets();
        if (resortPending)
        {
            resortPending = false;
            members.Sort(UIWidget.CompareByDepth);
        }
        int count = dirtyMaterials.count;
        for (int i = 0; i < count; ++i)
            FillBatch(dirtyMaterials[i]);
        SyncBatches();
        dirtyMaterials.Clear();
        rescanPending = false;
    }

    /// Runs Update on every active widget below the panel and then the panel's late update at once.
    public void ForceUpdate()
    {
        foreach (UIWidget w in GetComponentsInChildren<UIWidget>())
            w.Update();
        LateUpdate();
    }
}
