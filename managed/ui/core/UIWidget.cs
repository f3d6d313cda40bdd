using QuarnEngine;

/// Pivot codes, row by row from the top-left: the point of a widget's rectangle that sits at its
/// transform's position.
public static class UIPivot
{
    /// The top-left corner: the widget hangs right and down from its position.
    public const int TopLeft = 0;
    /// The middle of the top edge.
    public const int Top = 1;
    /// The top-right corner.
    public const int TopRight = 2;
    /// The middle of the left edge.
    public const int Left = 3;
    /// The centre, the default.
    public const int Center = 4;
    /// The middle of the right edge.
    public const int Right = 5;
    /// The bottom-left corner.
    public const int BottomLeft = 6;
    /// The middle of the bottom edge.
    public const int Bottom = 7;
    /// The bottom-right corner.
    public const int BottomRight = 8;
}

/// Base of everything the kit draws. A widget fills quads in its own unit space (top-left corner at
/// the origin, body at negative y; the local scale is its size in pixels), belongs to the nearest
/// draw panel above it, and keeps its colour, pivot, depth, material and texture and a dirty flag.
public class UIWidget : MonoBehaviour
{
    Material assignedMaterial;
    Texture assignedTexture;
    Transform transformCache;
    UIDrawPanel ownerPanel;
    GameObject objectCache;
    UIWidgetBuffers buffers = new UIWidgetBuffers();
    Color color = Color.white;
    int pivot = UIPivot.Center;
    int depth;
    bool dirty = true;
    bool playMode = true;
    int inViewState = -1;
    // Between OnEnable and OnDisable: enabled, on an object active in the hierarchy. The panel's
    // per-frame change check reads it instead of asking the engine twice per widget.
    bool live;

    /// Appends this widget's quads (four vertices each) in its own space.
    public virtual void FillGeometry(UIList<Vector3> positions, UIList<Vector2> texCoords, UIList<Color32> colors) { }
    /// Called before each geometry build: true when the widget's content changed and its geometry
    /// must be refilled; the base widget answers false.
    public virtual bool RefreshContent() { return false; }
    /// Called in Start before the widget joins its panel; the base widget does nothing.
    protected virtual void OnWidgetStart() { }
    /// Whether the widget wants SnapToPixels after a resize; the base widget answers false.
    public virtual bool SnapAfterResize() { return false; }
    /// Whether the widget keeps its material while disabled (one it made itself); the base widget
    /// answers false, so disabling drops it.
    public virtual bool RetainsMaterial() { return false; }
    /// The widths of the borders that keep their size when the widget stretches (left, bottom,
    /// right, top, in pixels); zero for the base widget.
    public virtual Vector4 EdgeInsets() { return Vector4.zero; }
    /// The empty space around the drawn rectangle as fractions of its size (left, top, right,
    /// bottom); zero for the base widget.
    public virtual Vector4 MarginFraction() { return Vector4.zero; }
    /// The size of the widget's rectangle in its own space, which the local scale stretches; (1, 1)
    /// for the base widget.
    public virtual Vector2 LocalExtent() { return Vector2.one; }

    /// Rounds the local scale to whole pixels (z to 1) and the position to whole pixels, or to half
    /// pixels where an odd size is centred on its pivot.
    public virtual void SnapToPixels()
    {
        Transform t = GetCachedTransform();
        Vector3 scale = t.localScale;
        int w = Mathf.RoundToInt(scale.x), h = Mathf.RoundToInt(scale.y);
        Vector3 pos = t.localPosition;
        pos.z = Mathf.RoundToInt(pos.z);
        bool centreColumn = pivot == 1 || pivot == 4 || pivot == 7;
        bool middleRow = pivot == 3 || pivot == 4 || pivot == 5;
        pos.x = (w % 2 == 1 && centreColumn) ? Mathf.Floor(pos.x) + 0.5f : Mathf.Round(pos.x);
        pos.y = (h % 2 == 1 && middleRow) ? Mathf.Ceil(pos.y) - 0.5f : Mathf.Round(pos.y);
        t.localPosition = pos;
        t.localScale = new Vector3(w, h, 1f);
    }

    /// Marks the widget live and changed and drops its panel (and, unless it retains it, its
    /// material) so that it joins again.
    protected virtual void OnEnable()
    {
        live = true;
        dirty = true;
        if (!RetainsMaterial())
        {
            assignedMaterial = null;
            assignedTexture = null;
        }
        ownerPanel = null;
    }

    /// Caches the game object and whether the game is playing.
    protected virtual void Awake()
    {
        objectCache = gameObject;
        playMode = Application.isPlaying;
    }

    /// Marks the geometry for a refill; outside play mode it also registers the widget with its
    /// panel again.
    public virtual void MarkChanged()
    {
        dirty = true;
        if (!playMode && ownerPanel != null && enabled && UIKitHelpers.IsActive(gameObject) && Material != null)
        {
            ownerPanel.Register(this);
            MatchPanelLayer();
        }
    }

    /// The texture drawn: the material's main texture; setting it writes the material's texture and
    /// moves the widget to that material's batch.
    public virtual Texture MainTexture
    {
        get
        {
            Material m = Material;
            if (m == null)
                return assignedTexture;
            Texture main = m.mainTexture;
            if (main != null)
            {
                assignedTexture = main;
            }
            else if (assignedTexture != null)
            {
                LeavePanel();
                if (assignedMaterial != null)
                    assignedMaterial.mainTexture = assignedTexture;
                if (enabled)
                    AttachToPanel();
            }
            return assignedTexture;
        }
        set
        {
            Material m = Material;
            if (m != null && m.mainTexture == value)
                return;
            LeavePanel();
            assignedTexture = value;
            m = Material;
            if (m != null)
            {
                m.mainTexture = value;
                if (enabled)
                    AttachToPanel();
            }
        }
    }

    /// The material the widget draws with; setting another moves the widget to that material's
    /// batch, and null takes it off its panel.
    public virtual Material Material
    {
        get { return assignedMaterial; }
        set
        {
            if (ReferenceEquals(value, assignedMaterial))
                return;
            if (assignedMaterial != null && ownerPanel != null)
                ownerPanel.Unregister(this);
            ownerPanel = null;
            assignedMaterial = value;
            assignedTexture = null;
            if (value != null)
                AttachToPanel();
        }
    }

    void LeavePanel()
    {
        if (ownerPanel != null)
            ownerPanel.Unregister(this);
        ownerPanel = null;
    }

    /// The widget's colour, multiplied into every vertex; a change refills the geometry.
    public Color Color
    {
        get { return color; }
        set
        {
            if (color.r != value.r || color.g != value.g || color.b != value.b || color.a != value.a)
            {
                color = value;
                dirty = true;
            }
        }
    }

    /// The alpha of Color.
    public float Alpha
    {
        get { return color.a; }
        set
        {
            Color c = color;
            c.a = value;
            Color = c;
        }
    }

    /// The widget's alpha times its panel's (joining a panel first when it has none).
    public float EffectiveAlpha
    {
        get
        {
            if (ownerPanel == null)
                AttachToPanel();
            return ownerPanel != null ? color.a * ownerPanel.Alpha : color.a;
        }
    }

    /// True when EffectiveAlpha is above 0.001.
    public bool IsShown { get { return EffectiveAlpha > 0.001f; } }

    // EffectiveAlpha as seen by a running panel: when it is this widget's own panel (which is
    // alive, it is running), no engine look-up is needed to know the owner is there.
    internal float AlphaIn(UIDrawPanel panel)
    {
        return ReferenceEquals(ownerPanel, panel) ? color.a * panel.Alpha : EffectiveAlpha;
    }

    /// The UIPivot code of the point at the transform's position; changing it moves the transform
    /// so that the widget stays where it is on screen, at whole-unit local x and y.
    public int Pivot
    {
        get { return pivot; }
        set
        {
            if (pivot == value)
                return;
            Vector3 before = UIKitMath.GetWidgetWorldCorners(this)[0];
            pivot = value;
            dirty = true;
            Vector3 after = UIKitMath.GetWidgetWorldCorners(this)[0];
            Transform t = GetCachedTransform();
            Vector3 world = t.position;
            float z = t.localPosition.z;
            world.x += before.x - after.x;
            world.y += before.y - after.y;
            t.position = world;
            Vector3 local = t.localPosition;
            local.x = Mathf.Round(local.x);
            local.y = Mathf.Round(local.y);
            local.z = z;
            t.localPosition = local;
        }
    }

    /// The draw order within the panel's batch of the same material: higher depths are drawn later,
    /// over lower ones.
    public int Depth
    {
        get { return depth; }
        set
        {
            if (depth == value)
                return;
            depth = value;
            if (ownerPanel != null)
                ownerPanel.QueueMaterial(Material, true);
        }
    }

    /// The panel the widget is drawn by, joining the nearest one above it (made on its root when
    /// missing) first when it has none.
    public UIDrawPanel Panel
    {
        get
        {
            if (ownerPanel == null)
                AttachToPanel();
            return ownerPanel;
        }
        set { ownerPanel = value; }
    }

    /// Whether the panel found the widget in view: -1 undecided, 0 out of view (culled), 1 in view.
    public int InViewState { get { return inViewState; } set { inViewState = value; } }
    internal bool IsDirty { get { return dirty; } }
    internal bool IsLive { get { return live; } }
    /// The raw material, texture and panel references, for widgets that manage their own material
    /// (read and written without the setters' side effects).
    protected Material AssignedMaterial { get { return assignedMaterial; } set { assignedMaterial = value; } }
    /// The raw texture reference, read and written without the setter's side effects.
    protected Texture AssignedTexture { get { return assignedTexture; } set { assignedTexture = value; } }
    /// The raw panel reference, read and written without joining or leaving a panel.
    protected UIDrawPanel OwnerPanel { get { return ownerPanel; } set { ownerPanel = value; } }
    /// The alpha of the panel the widget is registered with; 1 while detached.
    protected float PanelAlpha { get { return ownerPanel != null ? ownerPanel.Alpha : 1f; } }
    internal UIWidgetBuffers Buffers { get { return buffers; } }

    /// The widget's transform, looked up once.
    public Transform GetCachedTransform()
    {
        if (transformCache == null)
            transformCache = transform;
        return transformCache;
    }

    /// Where the rectangle's top-left lies from the pivot, in fractions of LocalExtent (x right, y
    /// up), margins included.
    public Vector2 GetPivotOffset()
    {
        Vector4 v = MarginFraction();
        Vector2 o;
        if (pivot == 1 || pivot == 4 || pivot == 7)
            o.x = (v.x - v.z - 1f) * 0.5f;
        else if (pivot == 2 || pivot == 5 || pivot == 8)
            o.x = -1f - v.z;
        else
            o.x = v.x;
        if (pivot == 3 || pivot == 4 || pivot == 5)
            o.y = (v.w - v.y + 1f) * 0.5f;
        else if (pivot == 6 || pivot == 7 || pivot == 8)
            o.y = 1f + v.w;
        else
            o.y = -v.y;
        return o;
    }

    /// Orders two widgets by depth, lower first.
    public static int CompareByDepth(UIWidget left, UIWidget right)
    {
        if (left.depth > right.depth)
            return 1;
        return left.depth < right.depth ? -1 : 0;
    }

    /// Marks the geometry for a refill at the panel's next late update.
    public void ForceDirty() { dirty = true; }

    /// Joins the nearest panel above (adding one to the root when there is none) when the widget is
    /// enabled, active, has a material and no panel yet.
    public void AttachToPanel()
    {
        if (ownerPanel != null || !enabled || !UIKitHelpers.IsActive(gameObject) || Material == null)
            return;
        ownerPanel = UIDrawPanel.ForTransform(GetCachedTransform(), true);
        if (ownerPanel != null)
        {
            MatchPanelLayer();
            ownerPanel.Register(this);
            dirty = true;
        }
    }

    /// Moves the widget's object onto its panel's layer, with a warning, when they differ.
    public void MatchPanelLayer()
    {
        if (ownerPanel != null && ownerPanel.gameObject.layer != gameObject.layer)
        {
            Debug.LogWarning(UIKitNames.LayerMismatchWarning, this);
            gameObject.layer = ownerPanel.gameObject.layer;
        }
    }

    /// After a move in the hierarchy: when the widget no longer lies below its panel, it leaves it
    /// (dropping its material in play mode) and joins the panel above it now.
    public void RecheckPanel()
    {
        if (ownerPanel == null)
            return;
        Transform panelTransform = ownerPanel.GetCachedTransform();
        bool left = false;
        for (Transform t = GetCachedTransform().parent; t != null; t = t.parent)
        {
            if (t == panelTransform)
                break;
            if (!ownerPanel.Tracks(t))
            {
                left = true;
                break;
            }
        }
        if (!left)
            return;
        if (!(RetainsMaterial() && !Application.isPlaying))
            Material = null;
        ownerPanel = null;
        AttachToPanel();
    }

    /// Rechecks which panel the widget belongs to, as RecheckPanel; neither the engine nor the kit
    /// sends this message, so a script that moves a widget to another parent calls it.
    public void OnParentChanged() { RecheckPanel(); }

    /// Refills or re-transforms the geometry into panel space; true when the material's batch must
    /// be rebuilt.
    public bool BuildGeometry(UIDrawPanel panel, Matrix4x4 worldToPanel, bool parentMoved)
    {
        if (Material == null)
            return false;
        if (RefreshContent() || dirty)
        {
            dirty = false;
            if (UIKitHelpers.IsActive(objectCache != null ? objectCache : gameObject))
            {
                ownerPanel = panel;
                buffers.Reset();
                FillGeometry(buffers.positions, buffers.texCoords, buffers.colors);
                if (buffers.HasPositions)
                {
                    Vector2 offset = GetPivotOffset();
                    Vector2 extent = LocalExtent();
                    buffers.ShiftBy(new Vector3(offset.x * extent.x, offset.y * extent.y, 0f));
                    buffers.ToPanelSpace(worldToPanel * GetCachedTransform().localToWorldMatrix);
                }
                return true;
            }
            if (buffers.HasPositions)
            {
                buffers.Reset();
                return true;
            }
            return false;
        }
        if (buffers.HasPositions && parentMoved)
            buffers.ToPanelSpace(worldToPanel * GetCachedTransform().localToWorldMatrix);
        return false;
    }

    /// Appends the widget's panel-space vertices, texture coordinates and colours (and normals and
    /// tangents when those lists are given) to the panel's lists.
    public void AppendTo(UIList<Vector3> positions, UIList<Vector2> texCoords, UIList<Color32> colors,
                         UIList<Vector3> normals, UIList<Vector4> tangents)
    {
        buffers.AppendTo(positions, texCoords, colors, normals, tangents);
    }

    /// Runs OnWidgetStart and joins the panel.
    protected void Start()
    {
        OnWidgetStart();
        AttachToPanel();
    }

    /// Keeps the widget on its panel's layer, joins a panel when it has none and keeps the local z
    /// scale at 1.
    public void Update()
    {
        MatchPanelLayer();
        if (ownerPanel == null)
            AttachToPanel();
        Transform t = GetCachedTransform();
        Vector3 s = t.localScale;
        if (s.z != 1f)
            t.localScale = new Vector3(s.x, s.y, 1f);
    }

    /// Takes the widget off its panel, dropping its material unless it retains it.
    protected void OnDisable()
    {
        live = false;
        if (!RetainsMaterial())
            Material = null;
        else if (ownerPanel != null)
            ownerPanel.Unregister(this);
        ownerPanel = null;
    }

    /// Takes the widget off its panel.
    protected virtual void OnDestroy()
    {
        if (ownerPanel != null)
            ownerPanel.Unregister(this);
        ownerPanel = null;
    }
}
