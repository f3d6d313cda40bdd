using QuarnEngine;

/// The kit's draw call: all geometry of one material of one panel, on its own object with a mesh
/// filter and renderer. Quads become two triangles each; two meshes alternate between uploads; a
/// clipping panel draws through a copy of the material with the clip shader variant, and an
/// optional depth-only material is drawn first.
public class UIMeshBatch : MonoBehaviour
{
    /// One mesh holds fewer vertices than this (16-bit indices with room to spare).
    public const int VertexLimit = 65000;

    static readonly Color32[] NoColours = new Color32[0];

    Transform transformCache;
    Material sharedMaterial;
    Mesh meshA;
    Mesh meshB;
    MeshFilter meshFilter;
    MeshRenderer meshRenderer;
    Material clippedMaterial;
    Material depthMaterial;
    int[] indices;
    int clipMode;
    Vector4 clipRegion;
    Vector2 clipFeather;
    bool depthPrepass;
    bool materialsStale = true;
    bool nextIsMeshA = true;

    /// The material the batch draws with, shared with its widgets.
    public Material SharedMaterial { get { return sharedMaterial; } set { sharedMaterial = value; } }

    /// When set, a depth-only material (the "Quarn/UI Depth" shader with the same texture) is drawn
    /// before the batch's own.
    public bool DepthPrepass
    {
        get { return depthPrepass; }
        set { if (depthPrepass != value) { depthPrepass = value; materialsStale = true; } }
    }

    /// The panel's clipping mode (a UIClipMode value); a clipping mode draws through a copy of the
    /// material with the shader's clip variant, or unclipped when that variant is missing.
    public int ClipMode
    {
        get { return clipMode; }
        set { if (clipMode != value) { clipMode = value; materialsStale = true; } }
    }

    /// The clip rectangle the clip material gets each frame: centre x, centre y, half width, half
    /// height in panel units.
    public Vector4 ClipRegion { get { return clipRegion; } set { clipRegion = value; } }
    /// The feather width on x and y a feathered clip fades over; 0 gives a hard edge.
    public Vector2 ClipFeather { get { return clipFeather; } set { clipFeather = value; } }
    /// True while the batch draws through a clip copy of its material.
    public bool IsClipped { get { return clippedMaterial != null; } }

    /// The batch object's transform, looked up once.
    public Transform CachedTransform
    {
        get
        {
            if (transformCache == null)
                transformCache = transform;
            return transformCache;
        }
    }

    Mesh LastMesh { get { return nextIsMeshA ? meshA : meshB; } }

    /// The number of triangles in the last uploaded mesh; 0 before the first upload.
    public int TriangleCount
    {
        get
        {
            Mesh m = LastMesh;
            return m != null ? m.vertexCount / 2 : 0;
        }
    }

    internal int[] Indices { get { return indices; } }
    internal Mesh ShownMesh { get { return meshFilter != null ? meshFilter.sharedMesh : null; } }
    internal Material ClippedMaterial { get { return clippedMaterial; } }

    void ClearShownMesh()
    {
        if (meshFilter != null && meshFilter.sharedMesh != null)
            meshFilter.sharedMesh.Clear();
    }

    /// Replaces the batch's mesh with the quads of the lists (four vertices each, normals and
    /// tangents optional), alternating between its two meshes; quads that do not add up, or 65000
    /// vertices or more, log an error and clear the mesh. When every colour is opaque white the
    /// mesh has no colour channel: it draws the same, without a colour to interpolate per pixel.
    public void Upload(UIList<Vector3> positions, UIList<Vector3> normals, UIList<Vector4> tangents,
                       UIList<Vector2> texCoords, UIList<Color32> colors)
    {
        int n = positions.count;
        if (n <= 0 || texCoords.count != n || colors.count != n || n % 4 != 0)
        {
            ClearShownMesh();
            Debug.LogError(UIKitNames.BadQuadBufferMessage + n, this);
            return;
        }
        if (meshFilter == null)
        {
            meshFilter = gameObject.GetComponent<MeshFilter>();
            if (meshFilter == null)
                meshFilter = gameObject.AddComponent<MeshFilter>();
        }
        if (meshRenderer == null)
        {
            meshRenderer = gameObject.GetComponent<MeshRenderer>();
            if (meshRenderer == null)
            {
                meshRenderer = gameObject.AddComponent<MeshRenderer>();
                RefreshMaterials();
            }
        }
        else if (clippedMaterial != null && clippedMaterial.mainTexture != sharedMaterial.mainTexture)
        {
            RefreshMaterials();
        }
        if (n >= VertexLimit)
        {
            ClearShownMesh();
            Debug.LogError(UIKitNames.TooManyVerticesMessage + n, this);
            return;
        }
        int k = n / 2 * 3;
        bool rebuildIndices = indices == null || indices.Length != k;
        if (rebuildIndices)
        {
            indices = new int[k];
            for (int q = 0, v = 0, i = 0; i < k; ++q, v += 4, i += 6)
            {
                indices[i] = v;
                indices[i + 1] = v + 1;
                indices[i + 2] = v + 2;
                indices[i + 3] = v + 2;
                indices[i + 4] = v + 3;
                indices[i + 5] = v;
            }
        }
        Mesh mesh = NextMesh(ref rebuildIndices, n);
        mesh.vertices = positions.ToArray();
        if (normals != null)
            mesh.normals = normals.ToArray();
        if (tangents != null)
            mesh.tangents = tangents.ToArray();
        mesh.uv = texCoords.ToArray();
        mesh.colors32 = AllOpaqueWhite(colors.items, n) ? NoColours : colors.ToArray();
        if (rebuildIndices)
            mesh.triangles = indices;
        mesh.RecalculateBounds();
        meshFilter.sharedMesh = mesh;
    }

    /// True when the first count colours are all (255, 255, 255, 255).
    internal static bool AllOpaqueWhite(Color32[] colors, int count)
    {
        for (int i = 0; i < count; i++)
        {
            Color32 c = colors[i];
            if ((c.r & c.g & c.b & c.a) != 255)
                return false;
        }
        return true;
    }

    Mesh NextMesh(ref bool rebuildIndices, int n)
    {
        nextIsMeshA = !nextIsMeshA;
        Mesh mesh = nextIsMeshA ? meshA : meshB;
        if (mesh == null)
        {
            mesh = new Mesh();
            mesh.hideFlags = HideFlags.DontSave;
            mesh.name = (nextIsMeshA ? UIKitNames.MeshNamePrefixA : UIKitNames.MeshNamePrefixB)
                      + (sharedMaterial != null ? sharedMaterial.name : "");
            mesh.MarkDynamic();
            if (nextIsMeshA)
                meshA = mesh;
            else
                meshB = mesh;
            rebuildIndices = true;
        }
        else if (rebuildIndices || mesh.vertexCount != n)
        {
            rebuildIndices = true;
            mesh.Clear();
        }
        return mesh;
    }

    void RefreshMaterials()
    {
        if (clipMode != 0)
        {
            string name = sharedMaterial.shader.name.Replace(UIKitNames.MaskShaderSuffix, "").Replace(UIKitNames.FeatherShaderSuffix, "");
            Shader shader = null;
            if (clipMode == 1 || clipMode == 2)
                shader = Shader.Find(name + UIKitNames.MaskShaderSuffix);
            else if (clipMode == 3)
                shader = Shader.Find(name + UIKitNames.FeatherShaderSuffix);
            if (shader == null)
            {
                clipMode = 0;
                DropMaterial(ref clippedMaterial);
            }
            else
            {
                if (clippedMaterial == null)
                {
                    clippedMaterial = new Material(sharedMaterial);
                    clippedMaterial.hideFlags = HideFlags.DontSave;
                }
                clippedMaterial.shader = shader;
                clippedMaterial.CopyPropertiesFromMaterial(sharedMaterial);
            }
        }
        else
        {
            DropMaterial(ref clippedMaterial);
        }
        if (depthPrepass)
        {
            if (depthMaterial == null)
            {
                depthMaterial = new Material(Shader.Find(UIKitNames.DepthShaderName));
                depthMaterial.hideFlags = HideFlags.DontSave;
            }
            depthMaterial.mainTexture = sharedMaterial.mainTexture;
        }
        else
        {
            DropMaterial(ref depthMaterial);
        }
        Material mat = clippedMaterial != null ? clippedMaterial : sharedMaterial;
        Material[] current = meshRenderer.sharedMaterials;
        if (depthMaterial != null)
        {
            if (current == null || current.Length != 2 || current[1] != mat)
                meshRenderer.sharedMaterials = new Material[] { depthMaterial, mat };
        }
        else if (meshRenderer.sharedMaterial != mat)
        {
            meshRenderer.sharedMaterials = new Material[] { mat };
        }
    }

    static void DropMaterial(ref Material material)
    {
        if (material != null)
        {
            UIKitHelpers.DestroySafely(material);
            material = null;
        }
    }

    void OnWillRenderObject()
    {
        if (materialsStale)
        {
            materialsStale = false;
            if (meshRenderer != null)
                RefreshMaterials();
        }
        if (clippedMaterial != null)
        {
            Vector4 r = clipRegion;
            Vector2 f = clipFeather;
            clippedMaterial.mainTextureOffset = new Vector2(-r.x / r.z, -r.y / r.w);
            clippedMaterial.mainTextureScale = new Vector2(1f / r.z, 1f / r.w);
            Vector2 sharpness = ClipSharpness(r, f);
            clippedMaterial.SetColor(UIKitNames.ClipSharpnessProperty, new Color(sharpness.x, sharpness.y, 0f, 0f));
        }
    }

    // Edge sharpness of a feathered clip: half the clip size over the feather width, 1000 (hard)
    // without feather.
    internal static Vector2 ClipSharpness(Vector4 region, Vector2 feather)
    {
        Vector2 s = new Vector2(1000f, 1000f);
        if (feather.x > 0f)
            s.x = region.z / feather.x;
        if (feather.y > 0f)
            s.y = region.w / feather.y;
        return s;
    }

    void OnDestroy()
    {
        UIKitHelpers.DestroyNowIfEditing(meshA);
        UIKitHelpers.DestroyNowIfEditing(meshB);
        UIKitHelpers.DestroyNowIfEditing(clippedMaterial);
        UIKitHelpers.DestroyNowIfEditing(depthMaterial);
    }
}
