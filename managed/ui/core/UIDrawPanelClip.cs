using QuarnEngine;

// A panel's clipping: the world-to-panel matrix and clip bounds computed once per frame, the
// in-view tests for culling and hits, the culling delay while the clip area moves, the values each
// batch gets every frame, the containment offset and the panel alpha.
public partial class UIDrawPanel
{
    int clipMode;
    Vector4 clipRegion;
    Vector2 clipFeather = new Vector2(40f, 40f);
    float alpha = 1f;
    int displayMode = 1;
    float matrixTime;
    Matrix4x4 worldToPanel = Matrix4x4.identity;
    Vector2 clipMin;
    Vector2 clipMax;
    bool rebuildAll;
    float cullAfter;
    bool cullingLastFrame;
    UIDrawPanel[] childPanels;

    static float[] cornerScratch = new float[4];

    /// How the panel clips its widgets: a UIClipMode value (0 none, 1 and 2 masked, 3 feathered).
    public int ClipMode
    {
        get { return clipMode; }
        set
        {
            if (clipMode == value)
                return;
            rebuildAll = true;
            clipMode = value;
            matrixTime = 0f;
            SyncBatches();
        }
    }

    /// The clip rectangle in the panel's local space: centre x, centre y, width, height; a width or
    /// height of 0 means the camera's (or screen's) size in pixels.
    public Vector4 ClipRegion
    {
        get { return clipRegion; }
        set
        {
            if (!(clipRegion != value))
                return;
            // The first change culls at once; while the area keeps moving culling waits.
            cullAfter = cullAfter == 0f ? 0.001f : Time.realtimeSinceStartup + 0.15f;
            rebuildAll = true;
            clipRegion = value;
            matrixTime = 0f;
            SyncBatches();
        }
    }

    /// The width in panel units over which a feathered clip fades, on x and y; 40 by default.
    public Vector2 ClipFeather
    {
        get { return clipFeather; }
        set
        {
            if (!(clipFeather != value))
                return;
            clipFeather = value;
            SyncBatches();
        }
    }

    /// The panel's opacity, kept in 0..1 and multiplied into every widget's; below 0.001 nothing of
    /// the panel is in view.
    public float Alpha
    {
        get { return alpha; }
        set
        {
            float v = Mathf.Clamp01(value);
            if (v == alpha)
                return;
            alpha = v;
            rebuildAll = true;
            UIList<UIMeshBatch> live = LiveBatches;
            for (int i = 0; i < live.count; ++i)
                QueueMaterial(live[i].SharedMaterial, false);
            for (int i = 0; i < members.count; ++i)
                if (members[i] != null)
                    members[i].ForceDirty();
        }
    }

    /// Sets the alpha of this panel and every panel below it, inactive ones included; rescan looks
    /// the panels up again instead of using the ones found before.
    public void SetAlphaBelow(float value, bool rescan)
    {
        if (rescan || childPanels == null)
            childPanels = GetComponentsInChildren<UIDrawPanel>(true);
        foreach (UIDrawPanel p in childPanels)
            p.Alpha = value;
    }

    /// How the batch objects show in the hierarchy: 2 shows them, any other value hides them; the
    /// flags go on the existing batches when the mode changes.
    public int DisplayMode
    {
        get { return displayMode; }
        set
        {
            if (displayMode == value)
                return;
            displayMode = value;
            HideFlags flags = (HideFlags)(value == 2 ? 12 : 13);
            UIList<UIMeshBatch> live = LiveBatches;
            for (int i = 0; i < live.count; ++i)
            {
                GameObject go = live[i].gameObject;
                go.SetActive(false);
                go.hideFlags = flags;
                go.SetActive(true);
            }
        }
    }

    internal Vector2 ClipMin { get { return clipMin; } }
    internal Vector2 ClipMax { get { return clipMax; } }

    void RefreshPanelMatrix()
    {
        if (frameTime != 0f && matrixTime == frameTime)
            return;
        matrixTime = frameTime;
        worldToPanel = GetCachedTransform().worldToLocalMatrix;
        if (clipMode != 0)
        {
            Vector2 size = new Vector2(clipRegion.z, clipRegion.w);
            if (size.x == 0f)
                size.x = viewCamera != null ? viewCamera.pixelWidth : Screen.width;
            if (size.y == 0f)
                size.y = viewCamera != null ? viewCamera.pixelHeight : Screen.height;
            Vector2 half = size * 0.5f;
            clipMin = new Vector2(clipRegion.x - half.x, clipRegion.y - half.y);
            clipMax = new Vector2(clipRegion.x + half.x, clipRegion.y + half.y);
        }
    }

    /// True when the world point lies inside the clip region (every point when the panel does not
    /// clip); false while the panel is transparent.
    public bool IsInView(Vector3 point)
    {
        if (alpha < 0.001f)
            return false;
        if (clipMode == 0)
            return true;
        RefreshPanelMatrix();
        Vector3 q = worldToPanel.MultiplyPointAffine(point);
        return q.x >= clipMin.x && q.x <= clipMax.x && q.y >= clipMin.y && q.y <= clipMax.y;
    }

    /// True when the box around the four world points overlaps the clip region; it checks neither
    /// the alpha nor whether the panel clips, so it is meant for clipping panels.
    public bool IsInView(Vector3 a, Vector3 b, Vector3 c, Vector3 d)
    {
        RefreshPanelMatrix();
        a = worldToPanel.MultiplyPointAffine(a);
        b = worldToPanel.MultiplyPointAffine(b);
        c = worldToPanel.MultiplyPointAffine(c);
        d = worldToPanel.MultiplyPointAffine(d);
        cornerScratch[0] = a.x; cornerScratch[1] = b.x; cornerScratch[2] = c.x; cornerScratch[3] = d.x;
        float minX = Mathf.Min(cornerScratch), maxX = Mathf.Max(cornerScratch);
        cornerScratch[0] = a.y; cornerScratch[1] = b.y; cornerScratch[2] = c.y; cornerScratch[3] = d.y;
        float minY = Mathf.Min(cornerScratch), maxY = Mathf.Max(cornerScratch);
        return !(maxX < clipMin.x || maxY < clipMin.y || minX > clipMax.x || minY > clipMax.y);
    }

    /// True when the widget is enabled, active and not transparent, the panel is not transparent,
    /// and its rectangle overlaps the clip region (always, when the panel does not clip).
    public bool IsInView(UIWidget w)
    {
        if (alpha < 0.001f)
            return false;
        if (!w.enabled || !UIKitHelpers.IsActive(w.gameObject) || w.Color.a < 0.001f)
            return false;
        if (clipMode == 0)
            return true;
        Vector2 size = w.LocalExtent();
        Vector2 offset = w.GetPivotOffset();
        Vector2 lo = new Vector2(offset.x * size.x, offset.y * size.y);
        Vector2 hi = new Vector2(lo.x + size.x, lo.y - size.y);
        Transform t = w.GetCachedTransform();
        return IsInView(t.TransformPoint(new Vector3(hi.x, hi.y, 0f)), t.TransformPoint(new Vector3(hi.x, lo.y, 0f)),
                        t.TransformPoint(new Vector3(lo.x, hi.y, 0f)), t.TransformPoint(new Vector3(lo.x, lo.y, 0f)));
    }

    void SyncBatches()
    {
        Vector4 r = Vector4.zero;
        if (clipMode != 0)
            r = new Vector4(clipRegion.x, clipRegion.y, clipRegion.z * 0.5f, clipRegion.w * 0.5f);
        if (r.z == 0f)
            r.z = Screen.width * 0.5f;
        if (r.w == 0f)
            r.w = Screen.height * 0.5f;
        Transform own = GetCachedTransform();
        for (int i = 0; i < batches.count; ++i)
        {
            UIMeshBatch b = batches[i];
            if (b == null)
                continue;
            b.ClipMode = clipMode;
            b.ClipRegion = r;
            b.ClipFeather = clipFeather;
            b.DepthPrepass = depthPrepass && clipMode == 0;
            Transform bt = b.CachedTransform;
            bt.position = own.position;
            bt.rotation = own.rotation;
            bt.localScale = own.lossyScale;
        }
    }

    /// The move in panel space that brings the rectangle min..max inside the clip region (inside
    /// the feather too for a feathered clip); zero when it fits.
    public Vector3 ContainmentOffset(Vector2 min, Vector2 max)
    {
        Vector2 half = new Vector2(clipRegion.z * 0.5f, clipRegion.w * 0.5f);
        Vector2 areaMin = new Vector2(clipRegion.x - half.x, clipRegion.y - half.y);
        Vector2 areaMax = new Vector2(clipRegion.x + half.x, clipRegion.y + half.y);
        if (clipMode == UIClipMode.Feathered)
        {
            areaMin += clipFeather;
            areaMax -= clipFeather;
        }
        Vector2 o = UIKitMath.OffsetToKeepInside(min, max, areaMin, areaMax);
        return new Vector3(o.x, o.y, 0f);
    }

    /// Moves target so that bounds (in panel space) lies inside the clip region, at once (moving
    /// bounds too and stopping its SpringPosition) or by a real-time spring; false when it already
    /// fits.
    public bool KeepInside(Transform target, ref Bounds bounds, bool immediate)
    {
        Vector3 offset = ContainmentOffset(new Vector2(bounds.min.x, bounds.min.y), new Vector2(bounds.max.x, bounds.max.y));
        if (!(offset.magnitude > 0f))
            return false;
        if (immediate)
        {
            target.localPosition += offset;
            bounds.center += offset;
            SpringPosition sp = target.GetComponent<SpringPosition>();
            if (sp != null)
                sp.enabled = false;
        }
        else
        {
            SpringPosition sp = SpringPosition.MoveTo(target.gameObject, target.localPosition + offset, 13f);
            sp.useRealTime = true;
            sp.inWorldSpace = false;
        }
        return true;
    }

    /// Moves target so that its widgets lie inside the clip region, at once or by a real-time
    /// spring; false when they already fit.
    public bool KeepInside(Transform target, bool immediate)
    {
        Bounds bounds = UIKitMath.GetWidgetBoundsIn(GetCachedTransform(), target);
        return KeepInside(target, ref bounds, immediate);
    }
}
