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
    public Vector2 cropLow = Vector2.zero;
    public Vector2 cropHigh = Vector2.one;
    [System.NonSerialized] Rect cropAreaCache;
    public bool addBoxCollider;
    [System.NonSerialized] public Vector3 boxCentre;
    [System.NonSerialized] public Vector3 boxExtent;

    public Mesh GetMesh()
    {
        return builtMesh;
    }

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

    public void ReleaseMesh()
    {
        if (builtMesh != null)
            Object.DestroyImmediate(builtMesh);
    }

    public override int GetMeshVertexCount()
    {
        return 4;
    }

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

    public override void UpdateGeometry()
    {
        UpdateVertices();
    }

    public override void EnsureCollider()
    {
        RefreshCollider();
    }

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

    public override void UpdateMaterial()
    {
        ApplyDefinitionMaterial();
    }

    public override void ResizeToBounds(Vector3 minDelta, Vector3 maxDelta)
    {
        ResizeUntrimmedBox(minDelta, maxDelta, true);
    }
}
