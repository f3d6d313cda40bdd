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
    public Vector2 size = new Vector2(50f, 50f);
    public int anchor;
    public bool boxColliderOn;
    [System.NonSerialized] public Vector3 boxCentre;
    [System.NonSerialized] public Vector3 boxExtents;

    public Mesh GetMesh()
    {
        return patternMesh;
    }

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

    public override int GetMeshVertexCount()
    {
        return 16;
    }

    public override void EnsureCollider()
    {
        RefreshCollider();
    }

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

    public override void UpdateGeometry()
    {
        Build();
    }

    public override void UpdateVertices()
    {
        Build();
    }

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

    public override void UpdateMaterial()
    {
        ApplyDefinitionMaterial();
    }

    public override void RefreshCollider()
    {
        FitBoxCollider(boxColliderOn, boxCentre, boxExtents);
    }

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

    public static SkPatternSprite AddComponent(GameObject owner, SkSpriteCatalog catalog, int index)
    {
        return AddComponent<SkPatternSprite>(owner, catalog, index);
    }
}
