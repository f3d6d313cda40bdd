using QuarnEngine;

/// The everyday sprite: the current definition's geometry, unchanged in topology, in one mesh of
/// its own, every vertex in the sprite colour, drawn with the definition's material instance. The
/// game object carries a MeshFilter and a mesh renderer. Start-up runs in Awake, the clean-up in
/// OnDestroy.
[RequiredComponent(typeof(MeshFilter), typeof(MeshRenderer))]
public class SkPlainSprite : SkBaseSprite
{
    // Meshes made at run time are never saved with the scene.
    const HideFlags RuntimeMeshFlags = (HideFlags)4;

    [System.NonSerialized] Mesh mesh;
    [System.NonSerialized] internal Vector3[] meshPositions;
    [System.NonSerialized] Vector3[] meshNormals = new Vector3[0];
    [System.NonSerialized] Vector4[] meshTangents = new Vector4[0];
    [System.NonSerialized] Color32[] meshColors;
    [System.NonSerialized] bool sentNormals;
    [System.NonSerialized] bool sentTangents;

    /// The sprite's own mesh.
    public Mesh GetMesh()
    {
        return mesh;
    }

    /// Resolves the collection, applies the sorting order, makes the mesh and builds the sprite when it
    /// has a collection (an index outside it shows the first definition).
    protected virtual void Awake()
    {
        InitCommon();
        CreateMesh();
        if (collection == null)
            return;
        if (spriteIndex < 0 || spriteIndex >= collection.Count)
            spriteIndex = 0;
        Build();
    }

    void OnDestroy()
    {
        if (mesh != null)
            Object.Destroy(mesh);
        if (meshColliderMesh != null)
            Object.Destroy(meshColliderMesh);
    }

    void CreateMesh()
    {
        mesh = new Mesh();
        mesh.hideFlags = RuntimeMeshFlags;
        GetComponent<MeshFilter>().sharedMesh = mesh;
    }

    Bounds MeshBounds(SkSpriteEntry definition)
    {
        return LayerShiftedBounds(GetBounds(definition), sortingOrder);
    }

    // Sets normals and tangents on the mesh, except an empty array over one that was already
    // empty (the mesh is the same either way, and the calls cost as much as the vertices).
    void SendNormalsAndTangents()
    {
        if (meshNormals.Length != 0 || sentNormals)
            mesh.normals = meshNormals;
        if (meshTangents.Length != 0 || sentTangents)
            mesh.tangents = meshTangents;
        sentNormals = meshNormals.Length != 0;
        sentTangents = meshTangents.Length != 0;
    }

    /// Builds the mesh from the current definition (positions times the scale, the colour on every
    /// vertex, its texture coordinates and triangles), sets the material and adds or fits the collider;
    /// nothing happens without a definition.
    public override void Build()
    {
        SkSpriteEntry definition = GetCurrentDefinition();
        if (definition == null)
            return;
        meshPositions = new Vector3[definition.positions.Length];
        meshColors = new Color32[definition.positions.Length];
        meshNormals = new Vector3[definition.normals.Length];
        meshTangents = new Vector4[definition.tangents.Length];
        FillVertexArrays(definition, meshPositions, meshNormals, meshTangents);
        FillColors(definition, meshColors);
        if (mesh == null)
            CreateMesh();
        mesh.Clear();
        sentNormals = sentTangents = false;
        mesh.vertices = meshPositions;
        SendNormalsAndTangents();
        mesh.colors32 = meshColors;
        mesh.uv = definition.uvs;
        mesh.triangles = definition.indices;
        mesh.bounds = MeshBounds(definition);
        UpdateMaterial();
        EnsureCollider();
    }

    /// The vertices of the mesh last built, 0 before the first build.
    public override int GetMeshVertexCount()
    {
        return meshPositions == null ? 0 : meshPositions.Length;
    }

    /// Rebuilds the mesh from the current definition, which may have another vertex count, without
    /// touching the material or collider; nothing happens before Awake made the mesh.
    public override void UpdateGeometry()
    {
        if (mesh == null)
            return;
        SkSpriteEntry definition = GetCurrentDefinition();
        if (meshPositions == null || meshPositions.Length != definition.positions.Length)
        {
            meshPositions = new Vector3[definition.positions.Length];
            meshColors = new Color32[definition.positions.Length];
        }
        MatchNormalsAndTangents(definition);
        FillVertexArrays(definition, meshPositions, meshNormals, meshTangents);
        FillColors(definition, meshColors);
        mesh.Clear();
        sentNormals = sentTangents = false;
        mesh.vertices = meshPositions;
        SendNormalsAndTangents();
        mesh.colors32 = meshColors;
        mesh.uv = definition.uvs;
        mesh.bounds = MeshBounds(definition);
        mesh.triangles = definition.indices;
    }

    void MatchNormalsAndTangents(SkSpriteEntry definition)
    {
        if (meshNormals.Length != definition.normals.Length)
            meshNormals = new Vector3[definition.normals.Length];
        if (meshTangents.Length != definition.tangents.Length)
            meshTangents = new Vector4[definition.tangents.Length];
    }

    /// Rewrites the positions (times the scale), normals, tangents and texture coordinates of a
    /// definition of the same vertex count; nothing happens before the first build.
    public override void UpdateVertices()
    {
        if (mesh == null || meshPositions == null || meshPositions.Length == 0)
            return;
        SkSpriteEntry definition = GetCurrentDefinition();
        MatchNormalsAndTangents(definition);
        FillVertexArrays(definition, meshPositions, meshNormals, meshTangents);
        mesh.vertices = meshPositions;
        SendNormalsAndTangents();
        mesh.uv = definition.uvs;
        mesh.bounds = MeshBounds(definition);
    }

    /// Writes the colour into every vertex colour; nothing happens before the first build.
    public override void UpdateColors()
    {
        if (mesh == null || meshColors == null || meshColors.Length == 0)
            return;
        FillColors(GetCurrentDefinition(), meshColors);
        mesh.colors32 = meshColors;
    }

    /// Gives the renderer the current definition's material when it has another.
    public override void UpdateMaterial()
    {
        ApplyDefinitionMaterial();
    }

    /// Builds the sprite again from its collection (as the base does) and puts its mesh back on the
    /// MeshFilter.
    public override void RebuildNow()
    {
        base.RebuildNow();
        GetComponent<MeshFilter>().sharedMesh = mesh;
    }

    /// Moves the untrimmed box's lower-left and upper-right edges by the deltas (local units): the
    /// scale takes the new size and the object moves so that the lower-left edge lands where asked.
    public override void ResizeToBounds(Vector3 minDelta, Vector3 maxDelta)
    {
        ResizeUntrimmedBox(minDelta, maxDelta, false);
    }

    /// Adds a plain sprite to the game object, showing the collection's definition at the index, built.
    public static SkPlainSprite AddComponent(GameObject owner, SkSpriteCatalog catalog, int index)
    {
        return AddComponent<SkPlainSprite>(owner, catalog, index);
    }

    /// AddComponent with the definition of that name; null, with an error logged, when there is none.
    public static SkPlainSprite AddComponentByName(GameObject owner, SkSpriteCatalog catalog, string name)
    {
        return AddComponentByName<SkPlainSprite>(owner, catalog, name);
    }

    /// A new game object with a plain sprite showing the region of the texture; null when none can be made.
    public static GameObject CreateFromTexture(Texture texture, SkCollectionSizing sizing, Rect region, Vector2 anchor)
    {
        return CreateFromTexture<SkPlainSprite>(texture, sizing, region, anchor);
    }
}
