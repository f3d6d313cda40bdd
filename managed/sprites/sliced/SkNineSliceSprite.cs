using QuarnEngine;

/// A four-vertex sprite stretched over a size in texture pixels as a 4 x 4 grid: the corner cells
/// keep their size, the edge cells stretch one way and the centre both (or is left out when
/// hollow). The size is placed around the anchor code's point. Start-up runs in Awake, the mesh
/// goes in OnDestroy. Older data kept the size in the sprite's scale and is converted on its
/// first build.
[RequiredComponent(typeof(MeshFilter), typeof(MeshRenderer))]
public class SkNineSliceSprite : SkBaseSprite
{
    [System.NonSerialized] Mesh builtMesh;
    [System.NonSerialized] Vector2[] uvBuffer;
    [System.NonSerialized] Vector3[] vertexBuffer;
    [System.NonSerialized] Color32[] colourBuffer;
    [System.NonSerialized] Vector3[] normalBuffer = new Vector3[0];
    [System.NonSerialized] Vector4[] tangentBuffer = new Vector4[0];
    [System.NonSerialized] int[] indexBuffer;
    /// The size of the panel in the texture's pixels (PanelSize).
    public Vector2 panelSize = new Vector2(50f, 50f);
    /// Which point of the panel sits at the game object (AnchorCode).
    public int anchorCode;
    /// Whether the centre cell is left out (Hollow).
    public bool hollow;
    /// Set on data of older versions, whose size is converted on the first build.
    public bool needsUpgrade;
    /// The top border, as a share of the sprite's height.
    public float marginTop = 0.2f;
    /// The bottom border, as a share of the sprite's height.
    public float marginBottom = 0.2f;
    /// The left border, as a share of the sprite's width.
    public float marginLeft = 0.2f;
    /// The right border, as a share of the sprite's width.
    public float marginRight = 0.2f;
    /// Whether a box collider already on the object is fitted to the panel (AddBoxCollider).
    public bool addBoxCollider;
    /// The centre of the panel's area in local space, as the last build wrote it (where a fitted box
    /// collider goes).
    [System.NonSerialized] public Vector3 boxCentre;
    /// The half-size of the panel's area in local space, as the last build wrote it (the depth from the
    /// box collider, else 0.5).
    [System.NonSerialized] public Vector3 boxExtent;

    /// The sprite's own mesh.
    public Mesh GetMesh()
    {
        return builtMesh;
    }

    /// The mesh's indices.
    public int[] Indices
    {
        get { return indexBuffer; }
    }

    /// The mesh's vertex positions.
    public Vector3[] Positions
    {
        get { return vertexBuffer; }
    }

    /// The size of the panel in the texture's pixels; setting it rewrites the vertices and the collider.
    public Vector2 PanelSize
    {
        get { return panelSize; }
        set
        {
            if (value == panelSize)
                return;
            panelSize = value;
            UpdateVertices();
            RefreshCollider();
        }
    }

    /// 0 to 8: the panel's column (code % 3) and row (code / 3), 0, 1 or 2 for its low edge, middle or high edge at the game object.
    public int AnchorCode
    {
        get { return anchorCode; }
        set
        {
            if (value == anchorCode)
                return;
            anchorCode = value;
            UpdateVertices();
            RefreshCollider();
        }
    }

    /// Whether the centre cell is left out.
    public bool Hollow
    {
        get { return hollow; }
        set
        {
            if (value == hollow)
                return;
            hollow = value;
            RewriteIndices();
        }
    }

    /// Whether a box collider already on the object is fitted to the panel; it adds none.
    public bool AddBoxCollider
    {
        get { return addBoxCollider; }
        set
        {
            if (value == addBoxCollider)
                return;
            addBoxCollider = value;
            RefreshCollider();
        }
    }

    /// Sets the four borders (shares of the sprite's width and height) and rewrites the vertices.
    public void SetMargins(float left, float bottom, float right, float top)
    {
        if (left == marginLeft && bottom == marginBottom && right == marginRight && top == marginTop)
            return;
        marginLeft = left;
        marginBottom = bottom;
        marginRight = right;
        marginTop = top;
        UpdateVertices();
    }

    void Awake()
    {
        InitCommon();
        builtMesh = NewRuntimeMesh();
        GetComponent<MeshFilter>().sharedMesh = builtMesh;
        if (boxCollider == null)
            boxCollider = GetComponent<BoxCollider>();
        if (collection == null)
            return;
        if (spriteIndex < 0 || spriteIndex >= collection.Count)
            spriteIndex = 0;
        Build();
    }

    void OnDestroy()
    {
        if (builtMesh != null)
            Object.Destroy(builtMesh);
    }

    /// 16: the four-by-four grid.
    public override int GetMeshVertexCount()
    {
        return 16;
    }

    /// Fits a box collider already on the object to the panel when AddBoxCollider is set; it adds none.
    public override void EnsureCollider()
    {
        RefreshCollider();
    }

    /// Builds the 16-vertex mesh for the current definition (converting older data first), then fits
    /// the collider and sets the material; nothing happens without a definition. A definition that
    /// is no plain four-vertex quad gets every vertex at the origin: it draws nothing.
    public override void Build()
    {
        if (needsUpgrade)
            UpgradeLegacy();
        SkSpriteEntry definition = GetCurrentDefinition();
        if (definition == null)
            return;
        uvBuffer = new Vector2[16];
        vertexBuffer = new Vector3[16];
        colourBuffer = new Color32[16];
        normalBuffer = new Vector3[definition.normals != null && definition.normals.Length != 0 ? 16 : 0];
        tangentBuffer = new Vector4[definition.tangents != null && definition.tangents.Length != 0 ? 16 : 0];
        RebuildIndices(definition);
        WriteGeometry(definition);
        RefreshColours();
        if (builtMesh == null)
            builtMesh = NewRuntimeMesh();
        else
            builtMesh.Clear();
        SendSizedMesh(builtMesh, vertexBuffer, colourBuffer, uvBuffer, normalBuffer, tangentBuffer, indexBuffer);
        RefreshCollider();
        UpdateMaterial();
    }

    void RebuildIndices(SkSpriteEntry definition)
    {
        indexBuffer = new int[hollow ? 48 : 54];
        SkSpriteMeshWriter.WriteNineSliceIndices(indexBuffer, 0, 0, definition, hollow);
    }

    void RewriteIndices()
    {
        SkSpriteEntry definition = GetCurrentDefinition();
        if (builtMesh == null || definition == null)
            return;
        RebuildIndices(definition);
        builtMesh.triangles = indexBuffer;
    }

    void WriteGeometry(SkSpriteEntry definition)
    {
        float zCentre, zHalfDepth;
        BoxDepth(out zCentre, out zHalfDepth);
        SkSpriteMeshWriter.WriteNineSlice(vertexBuffer, uvBuffer, 0, out boxCentre, out boxExtent, definition, scale, panelSize,
                                          marginLeft, marginBottom, marginRight, marginTop, anchorCode, zCentre, zHalfDepth);
        if (normalBuffer.Length != 0 || tangentBuffer.Length != 0)
            SkSpriteMeshWriter.BlendCornerNormals(vertexBuffer, vertexBuffer[0], vertexBuffer[15], definition.normals, definition.tangents,
                                                  normalBuffer, tangentBuffer);
        if (definition.positions.Length != 4 || definition.customGeometry)
            for (int i = 0; i < vertexBuffer.Length; i++)
                vertexBuffer[i] = Vector3.zero;
    }

    void RefreshColours()
    {
        SkSpriteMeshWriter.FillColors(colourBuffer, 0, 16, color, ResolveInstance().colorsPremultiplied);
    }

    /// Writes the colour into the mesh's 16 vertex colours, building the mesh first when it was never
    /// built.
    public override void UpdateColors()
    {
        if (colourBuffer == null || colourBuffer.Length == 0)
        {
            Build();
            return;
        }
        RefreshColours();
        builtMesh.colors32 = colourBuffer;
    }

    /// Rewrites the grid's positions, texture coordinates, normals and tangents for the size, borders
    /// and anchor, and fits the collider; the whole mesh is built when it was never built.
    public override void UpdateVertices()
    {
        SkSpriteEntry definition = GetCurrentDefinition();
        if (vertexBuffer == null || vertexBuffer.Length == 0 || definition == null)
        {
            Build();
            return;
        }
        WriteGeometry(definition);
        builtMesh.vertices = vertexBuffer;
        builtMesh.uv = uvBuffer;
        builtMesh.normals = normalBuffer;
        builtMesh.tangents = tangentBuffer;
        builtMesh.RecalculateBounds();
        builtMesh.bounds = LayerShiftedBounds(builtMesh.bounds, sortingOrder);
        RefreshCollider();
    }

    /// The same as UpdateVertices: the grid always has 16 vertices.
    public override void UpdateGeometry()
    {
        UpdateVertices();
    }

    /// Fits a box collider already on the object to the panel's area when AddBoxCollider is set and the
    /// definition uses 3D physics.
    public override void RefreshCollider()
    {
        FitBoxCollider(addBoxCollider, boxCentre, boxExtent);
    }

    /// Gives the renderer the current definition's material when it has another.
    public override void UpdateMaterial()
    {
        ApplyDefinitionMaterial();
    }

    static bool Near(float a, float b, float size)
    {
        return Mathf.Abs((a - b) / size) < 0.01f;
    }

    // Finds the anchor from where the untrimmed box sits around the origin and moves the size
    // out of the scale into the panel size.
    void UpgradeLegacy()
    {
        SkSpriteEntry definition = GetCurrentDefinition();
        if (definition == null)
            return;
        Vector3 c = definition.fullBounds[0], size = definition.fullBounds[1];
        float w = size.x, h = size.y;
        float[] xs = { 0f, 0f, 0f, -w / 2f, -w / 2f, -w / 2f, w / 2f, w / 2f, w / 2f };
        float[] ys = { -h / 2f, 0f, h / 2f, -h / 2f, 0f, h / 2f, -h / 2f, 0f, h / 2f };
        int[] codes = { 7, 4, 1, 8, 5, 2, 6, 3, 0 };
        int found = -1;
        for (int i = 0; i < codes.Length && found < 0; i++)
            if (Near(c.x, xs[i], w) && Near(c.y, ys[i], h))
                found = codes[i];
        if (found < 0)
        {
            Debug.LogError("Nine-slice sprite '" + gameObject.name + "': its stored geometry fits no anchor, centred instead", this);
            found = 4;
        }
        anchorCode = found;
        panelSize = new Vector2(scale.x * w / definition.texelExtent.x, scale.y * h / definition.texelExtent.y);
        scale = new Vector3(1f, 1f, 1f);
        needsUpgrade = false;
    }

    /// Moves the panel's lower-left and upper-right edges by the deltas (local units): the
    /// size changes and the object moves so that the lower-left edge lands where asked.
    public override void ResizeToBounds(Vector3 lowDelta, Vector3 highDelta)
    {
        SkSpriteEntry definition = GetCurrentDefinition();
        Vector3 k = scale;
        Vector2 t = definition.texelExtent;
        Vector3 s = new Vector3(panelSize.x * t.x * k.x, panelSize.y * t.y * k.y, 0f);
        Vector2 f = Vector2.zero;
        if (anchorCode >= 0 && anchorCode <= 8)
            f = new Vector2((anchorCode % 3) * 0.5f, (anchorCode / 3) * 0.5f);
        Vector3 a = new Vector3(-f.x * s.x, -f.y * s.y, 0f);
        Vector3 grown = s + highDelta - lowDelta;
        Vector2 p = new Vector2(grown.x / (t.x * k.x), grown.y / (t.y * k.y));
        Vector3 q = new Vector3(Mathf.NearlyEqual(panelSize.x, 0f) ? 0f : a.x * p.x / panelSize.x,
                                Mathf.NearlyEqual(panelSize.y, 0f) ? 0f : a.y * p.y / panelSize.y, 0f);
        Vector3 offset = a + lowDelta - q;
        offset.z = 0f;
        transform.position = transform.TransformPoint(offset);
        PanelSize = p;
    }

    /// Adds a nine-slice sprite showing the collection's definition at the index.
    public static SkNineSliceSprite AddComponent(GameObject owner, SkSpriteCatalog catalog, int index)
    {
        return AddComponent<SkNineSliceSprite>(owner, catalog, index);
    }
}
