using QuarnEngine;

/// A sprite that shows only the part of its quad between two corners given as fractions of the
/// sprite's untrimmed box (a progress bar's filled part, say), in a one-quad mesh of its own, with
/// the box collider optionally fitted to the visible part. Definitions that are not plain quads draw
/// nothing. Awake builds, OnDestroy frees the mesh.
[RequiredComponent(typeof(MeshFilter), typeof(MeshRenderer))]
public class SkCroppedSprite : SkBaseSprite
{
    [System.NonSerialized] Mesh builtMesh;
    [System.NonSerialized] Vector2[] uvBuffer;
    [System.NonSerialized] Vector3[] vertexBuffer;
    [System.NonSerialized] Color32[] colourBuffer;
    [System.NonSerialized] Vector3[] normalBuffer = new Vector3[0];
    [System.NonSerialized] Vector4[] tangentBuffer = new Vector4[0];
    /// The lower-left corner of the shown part as shares (0 to 1) of the untrimmed box (CropLow).
    public Vector2 cropLow = Vector2.zero;
    /// The upper-right corner of the shown part as shares (0 to 1) of the untrimmed box (CropHigh).
    public Vector2 cropHigh = Vector2.one;
    [System.NonSerialized] Rect cropAreaCache;
    /// Whether a box collider already on the object is fitted to the shown part (AddBoxCollider).
    public bool addBoxCollider;
    /// The centre of the shown part in local space, as the last build wrote it.
    [System.NonSerialized] public Vector3 boxCentre;
    /// The half-size of the shown part in local space, as the last build wrote it (the depth from the
    /// box collider, else 0.5).
    [System.NonSerialized] public Vector3 boxExtent;

    /// The sprite's own one-quad mesh, made in Awake.
    public Mesh GetMesh()
    {
        return builtMesh;
    }

    /// The lower-left corner of the shown part as shares of the untrimmed box; setting another rebuilds
    /// the mesh and fits the collider.
    public Vector2 CropLow
    {
        get { return cropLow; }
        set
        {
            if (value == cropLow)
                return;
            cropLow = value;
            Build();
            RefreshCollider();
        }
    }

    /// The upper-right corner of the shown part as shares of the untrimmed box; setting another
    /// rebuilds the mesh and fits the collider.
    public Vector2 CropHigh
    {
        get { return cropHigh; }
        set
        {
            if (value == cropHigh)
                return;
            cropHigh = value;
            Build();
            RefreshCollider();
        }
    }

    /// The shown part as a rectangle of shares of the untrimmed box, from CropLow to CropHigh; setting
    /// it sets both.
    public Rect CropArea
    {
        get
        {
            cropAreaCache = new Rect(cropLow.x, cropLow.y, cropHigh.x - cropLow.x, cropHigh.y - cropLow.y);
            return cropAreaCache;
        }
        set
        {
            CropLow = new Vector2(value.x, value.y);
            CropHigh = new Vector2(value.x + value.width, value.y + value.height);
        }
    }

    /// Whether a box collider already on the object is fitted to the shown part; it adds none.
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

    void Awake()
    {
        WakeUp();
    }

    void OnDestroy()
    {
        ReleaseMesh();
    }

    /// Resolves the collection, applies the sorting order, makes the mesh and builds it when there is a
    /// collection; Awake runs it.
    public void WakeUp()
    {
        InitCommon();
        builtMesh = NewRuntimeMesh();
        GetComponent<MeshFilter>().sharedMesh = builtMesh;
        if (collection != null)
        {
            if (spriteIndex < 0 || spriteIndex >= collection.Count)
                spriteIndex = 0;
            Build();
        }
    }

    /// Destroys the sprite's mesh at once; OnDestroy runs it.
    public void ReleaseMesh()
    {
        if (builtMesh != null)
            Object.DestroyImmediate(builtMesh);
    }

    /// 4: one quad.
    public override int GetMeshVertexCount()
    {
        return 4;
    }

    /// Builds the one-quad mesh of the shown part of the current definition, then fits the collider and
    /// sets the material; nothing happens without a definition, and a definition that is no plain quad
    /// draws nothing.
    public override void Build()
    {
        SkSpriteEntry definition = GetCurrentDefinition();
        if (definition == null)
            return;
        uvBuffer = new Vector2[4];
        vertexBuffer = new Vector3[4];
        colourBuffer = new Color32[4];
        normalBuffer = definition.normals != null && definition.normals.Length != 0 ? new Vector3[4] : new Vector3[0];
        tangentBuffer = definition.tangents != null && definition.tangents.Length != 0 ? new Vector4[4] : new Vector4[0];
        WriteGeometry(definition, vertexBuffer, uvBuffer);
        RefreshColours(definition, colourBuffer);
        if (builtMesh == null)
            builtMesh = NewRuntimeMesh();
        else
            builtMesh.Clear();
        builtMesh.vertices = vertexBuffer;
        builtMesh.colors32 = colourBuffer;
        builtMesh.uv = uvBuffer;
        builtMesh.normals = normalBuffer;
        builtMesh.tangents = tangentBuffer;
        int[] indices = new int[6];
        SkSpriteMeshWriter.WriteCroppedIndices(indices, 0, 0, definition);
        builtMesh.triangles = indices;
        builtMesh.RecalculateBounds();
        builtMesh.bounds = LayerShiftedBounds(builtMesh.bounds, sortingOrder);
        GetComponent<MeshFilter>().sharedMesh = builtMesh;
        RefreshCollider();
        UpdateMaterial();
    }

    void WriteGeometry(SkSpriteEntry definition, Vector3[] positions, Vector2[] uvs)
    {
        float zCentre = 0f, zHalfDepth = 0.5f;
        BoxCollider box = GetComponent<BoxCollider>();
        if (box != null)
        {
            zCentre = box.center.z;
            zHalfDepth = box.size.z * 0.5f;
        }
        SkSpriteMeshWriter.WriteCropped(positions, uvs, 0, out boxCentre, out boxExtent, definition, scale, cropLow, cropHigh, zCentre, zHalfDepth);
        if (normalBuffer.Length != 0 || tangentBuffer.Length != 0)
            SkSpriteMeshWriter.BlendCornerNormals(positions, positions[0], positions[3], definition.normals, definition.tangents, normalBuffer, tangentBuffer);
        if (definition.positions.Length != 4 || definition.customGeometry)
            for (int i = 0; i < positions.Length; i++)
                positions[i] = Vector3.zero;
    }

    void RefreshColours(SkSpriteEntry definition, Color32[] colours)
    {
        if (definition.positions.Length == 4)
            SkSpriteMeshWriter.FillColors(colours, 0, 4, color, ResolveInstance().colorsPremultiplied);
    }

    /// Writes the colour into the quad's four vertex colours, building the mesh first when it was never
    /// built.
    public override void UpdateColors()
    {
        if (colourBuffer == null || colourBuffer.Length == 0)
        {
            Build();
            return;
        }
        RefreshColours(GetCurrentDefinition(), colourBuffer);
        builtMesh.colors32 = colourBuffer;
    }

    /// Rewrites the quad's positions, texture coordinates, normals and tangents for the crop corners
    /// and the scale; the whole mesh is built when it was never built.
    public override void UpdateVertices()
    {
        if (vertexBuffer == null || vertexBuffer.Length == 0 || builtMesh == null)
        {
            Build();
            return;
        }
        SkSpriteEntry definition = GetCurrentDefinition();
        if (definition == null)
            return;
        WriteGeometry(definition, vertexBuffer, uvBuffer);
        builtMesh.vertices = vertexBuffer;
        builtMesh.uv = uvBuffer;
        builtMesh.normals = normalBuffer;
        builtMesh.tangents = tangentBuffer;
        builtMesh.RecalculateBounds();
        builtMesh.bounds = LayerShiftedBounds(builtMesh.bounds, sortingOrder);
    }

    /// The same as UpdateVertices: the mesh is always one quad.
    public override void UpdateGeometry()
    {
        UpdateVertices();
    }

    /// Fits a box collider already on the object to the shown part when AddBoxCollider is set; it adds
    /// none.
    public override void EnsureCollider()
    {
        RefreshCollider();
    }

    /// Fits a box collider already on the object to the shown part when AddBoxCollider is set and the
    /// definition uses 3D physics.
    public override void RefreshCollider()
    {
        if (!addBoxCollider)
            return;
        SkSpriteEntry definition = GetCurrentDefinition();
        if (definition == null)
            return;
        if (definition.physicsKind == SkPhysicsKind.World3D)
        {
            BoxCollider box = GetComponent<BoxCollider>();
            if (box != null)
            {
                box.size = boxExtent * 2f;
                box.center = boxCentre;
            }
        }
        // 2D box colliders wait for the 2D physics world.
    }

    /// Gives the renderer the current definition's material when it has another.
    public override void UpdateMaterial()
    {
        ApplyDefinitionMaterial();
    }

    /// Moves the untrimmed box's lower-left and upper-right edges by the deltas (local units): the
    /// scale takes the new size and the object moves, keeping its depth, so that the lower-left edge
    /// lands where asked.
    public override void ResizeToBounds(Vector3 minDelta, Vector3 maxDelta)
    {
        ResizeUntrimmedBox(minDelta, maxDelta, true);
    }
}
