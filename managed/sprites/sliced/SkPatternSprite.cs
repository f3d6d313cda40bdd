using QuarnEngine;

/// Fills a rectangle of a chosen size (in texels of the sprite) with repeated copies of one
/// sprite, the last column and row cut to fit, placed around one of nine anchor points. Start-up
/// runs in Awake, the mesh goes in OnDestroy.
[RequiredComponent(typeof(MeshFilter), typeof(MeshRenderer))]
public class SkPatternSprite : SkBaseSprite
{
    [System.NonSerialized] Mesh patternMesh;
    [System.NonSerialized] Vector2[] meshUv;
    [System.NonSerialized] Vector3[] meshPositions;
    [System.NonSerialized] Color32[] meshColors;
    [System.NonSerialized] Vector3[] meshNormals = new Vector3[0];
    [System.NonSerialized] Vector4[] meshTangents = new Vector4[0];
    [System.NonSerialized] int[] meshIndices;
    /// The size of the filled rectangle in the texture's pixels (PanelSize); 50 x 50 when added.
    public Vector2 size = new Vector2(50f, 50f);
    /// Which of the rectangle's nine points sits at the game object (Anchor).
    public int anchor;
    /// Whether a box collider already on the object is fitted to the rectangle (BoxColliderOn).
    public bool boxColliderOn;
    /// The centre of the rectangle in local space, as the last build wrote it (where a fitted box
    /// collider goes).
    [System.NonSerialized] public Vector3 boxCentre;
    /// The half-size of the rectangle in local space, as the last build wrote it (the depth from the
    /// box collider, else 0.5).
    [System.NonSerialized] public Vector3 boxExtents;

    /// The sprite's own mesh, made in Awake.
    public Mesh GetMesh()
    {
        return patternMesh;
    }

    /// The size of the filled rectangle in the texture's pixels; setting another rebuilds the mesh and
    /// fits the collider.
    public Vector2 PanelSize
    {
        get { return size; }
        set
        {
            if (value == size)
                return;
            size = value;
            UpdateGeometry();
            RefreshCollider();
        }
    }

    /// 0 to 8: the rectangle's column (code % 3) and row (code / 3), 0, 1 or 2 for its low edge, middle
    /// or high edge at the game object; other codes put its lower-left corner there.
    public int Anchor
    {
        get { return anchor; }
        set
        {
            if (value == anchor)
                return;
            anchor = value;
            UpdateGeometry();
            RefreshCollider();
        }
    }

    /// Whether a box collider already on the object is fitted to the rectangle; it adds none.
    public bool BoxColliderOn
    {
        get { return boxColliderOn; }
        set
        {
            if (value == boxColliderOn)
                return;
            boxColliderOn = value;
            RefreshCollider();
        }
    }

    void Awake()
    {
        InitCommon();
        patternMesh = NewRuntimeMesh();
        GetComponent<MeshFilter>().sharedMesh = patternMesh;
        // The box is picked up also without a collection yet, so that a sprite given its
        // collection after being added still fits the box it was added beside.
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
        if (patternMesh != null)
            Object.Destroy(patternMesh);
    }

    /// 16, whatever the number of copies, so that a change of sprite always rebuilds the whole mesh.
    public override int GetMeshVertexCount()
    {
        return 16;
    }

    /// Fits a box collider already on the object to the rectangle when BoxColliderOn is set; it adds
    /// none.
    public override void EnsureCollider()
    {
        RefreshCollider();
    }

    /// Builds the mesh of whole copies of the current definition over the size (the last column and row
    /// cut to fit), then fits the collider and sets the material; nothing happens without a definition.
    public override void Build()
    {
        SkSpriteEntry definition = GetCurrentDefinition();
        if (definition == null)
            return;
        int vertices, indices;
        SkSpriteMeshWriter.CountRepeat(out vertices, out indices, definition, size);
        if (meshUv == null || meshUv.Length != vertices)
        {
            meshUv = new Vector2[vertices];
            meshPositions = new Vector3[vertices];
            meshColors = new Color32[vertices];
        }
        if (meshIndices == null || meshIndices.Length != indices)
            meshIndices = new int[indices];
        meshNormals = new Vector3[definition.normals.Length != 0 ? vertices : 0];
        meshTangents = new Vector4[definition.tangents.Length != 0 ? vertices : 0];

        float zCentre, zHalfDepth;
        BoxDepth(out zCentre, out zHalfDepth);
        SkSpriteMeshWriter.WriteRepeat(meshPositions, meshUv, 0, out boxCentre, out boxExtents, definition, scale, size, anchor, zCentre, zHalfDepth);
        SkSpriteMeshWriter.WriteRepeatIndices(meshIndices, 0, 0, definition, size);
        if (meshNormals.Length != 0 || meshTangents.Length != 0)
        {
            Vector2 t = definition.texelExtent;
            Vector3 p0 = definition.positions[0], p3 = definition.positions[3];
            Vector3 low = new Vector3(p0.x * size.x * t.x * scale.x, p0.y * size.y * t.y * scale.y, 0f);
            Vector3 high = new Vector3(p3.x * size.x * t.x * scale.x, p3.y * size.y * t.y * scale.y, 0f);
            SkSpriteMeshWriter.BlendCornerNormals(meshPositions, low, high, definition.normals, definition.tangents, meshNormals, meshTangents);
        }
        SkSpriteMeshWriter.FillColors(meshColors, 0, vertices, color, ResolveInstance().colorsPremultiplied);

        if (patternMesh == null)
            patternMesh = NewRuntimeMesh();
        else
            patternMesh.Clear();
        SendSizedMesh(patternMesh, meshPositions, meshColors, meshUv, meshNormals, meshTangents, meshIndices);
        RefreshCollider();
        UpdateMaterial();
    }

    /// Builds the whole mesh again (Build).
    public override void UpdateGeometry()
    {
        Build();
    }

    /// Builds the whole mesh again (Build): the number of copies may change.
    public override void UpdateVertices()
    {
        Build();
    }

    /// Writes the colour into every vertex colour of the mesh, building the mesh first when it was
    /// never built.
    public override void UpdateColors()
    {
        if (meshColors == null || meshColors.Length == 0)
        {
            Build();
            return;
        }
        SkSpriteMeshWriter.FillColors(meshColors, 0, meshColors.Length, color, ResolveInstance().colorsPremultiplied);
        patternMesh.colors32 = meshColors;
    }

    /// Gives the renderer the current definition's material when it has another.
    public override void UpdateMaterial()
    {
        ApplyDefinitionMaterial();
    }

    /// Fits a box collider already on the object to the rectangle when BoxColliderOn is set and the
    /// definition uses 3D physics.
    public override void RefreshCollider()
    {
        FitBoxCollider(boxColliderOn, boxCentre, boxExtents);
    }

    /// Moves the rectangle's lower-left and upper-right edges by the deltas (local units): the
    /// size changes and the object moves so that the lower-left edge lands where asked.
    public override void ResizeToBounds(Vector3 lowDelta, Vector3 highDelta)
    {
        SkSpriteEntry definition = GetCurrentDefinition();
        Vector2 t = definition.texelExtent;
        Vector3 s = scale;
        Vector3 oldSize = new Vector3(size.x * t.x * s.x, size.y * t.y * s.y, 0f);
        Vector2 f = anchor >= 0 && anchor <= 8 ? new Vector2((anchor % 3) * 0.5f, (anchor / 3) * 0.5f) : Vector2.zero;
        Vector3 offset = new Vector3(-f.x * oldSize.x, -f.y * oldSize.y, 0f);
        Vector3 grown = oldSize + highDelta - lowDelta;
        Vector2 n = new Vector2(grown.x / (t.x * s.x), grown.y / (t.y * s.y));
        Vector3 moved = new Vector3(Mathf.NearlyEqual(size.x, 0f) ? 0f : offset.x * n.x / size.x,
                                    Mathf.NearlyEqual(size.y, 0f) ? 0f : offset.y * n.y / size.y, 0f);
        Vector3 delta = offset + lowDelta - moved;
        delta.z = 0f;
        transform.position = transform.TransformPoint(delta);
        PanelSize = n;
    }

    /// Adds a pattern sprite showing the collection's definition at the index, built.
    public static SkPatternSprite AddComponent(GameObject owner, SkSpriteCatalog catalog, int index)
    {
        return AddComponent<SkPatternSprite>(owner, catalog, index);
    }
}
