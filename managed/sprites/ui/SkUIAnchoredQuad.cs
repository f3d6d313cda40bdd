using QuarnEngine;

/// One rectangle mesh of `size` on its own game object, placed by an anchor code (rows of three
/// from the bottom: 0 lower left .. 8 upper right) at the pivot and lying at local z = -depth,
/// with an optional thin box collider of the same rectangle. Layouts resize it with its anchor
/// point kept in place. The mesh's material is left to the object's renderer.
[RequiredComponent(typeof(MeshFilter))]
public class SkUIAnchoredQuad : MonoBehaviour
{
    static readonly Vector2[] quadUVs = { new Vector2(0f, 0f), new Vector2(1f, 0f), new Vector2(0f, 1f), new Vector2(1f, 1f) };
    static readonly int[] quadTriangles = { 0, 2, 1, 2, 3, 1 };

    [System.NonSerialized] MeshFilter meshFilterCache;
    [System.NonSerialized] BoxCollider boxColliderCache;
    /// Where the pivot sits in the rectangle: 0 lower left to 8 upper right in rows of three from the bottom
    /// (4, the centre, unless set); another code puts the lower-left corner at the pivot.
    public int anchor = 4;
    /// The rectangle's width and height in local units (1 x 1 unless set).
    public Vector2 size = new Vector2(1f, 1f);
    /// How far in front of the object the rectangle lies: at local z = -depth.
    public float depth = 1f;
    /// Whether the object keeps a thin box collider over the rectangle; when off, a box collider it has is
    /// removed at the next build.
    public bool createCollider = true;

    /// The object's mesh filter, which holds the rectangle mesh.
    public MeshFilter MeshFilterComponent
    {
        get
        {
            if (meshFilterCache == null)
                meshFilterCache = GetComponent<MeshFilter>();
            return meshFilterCache;
        }
    }

    /// The object's box collider; null when it has none.
    public BoxCollider BoxColliderComponent
    {
        get
        {
            if (boxColliderCache == null)
                boxColliderCache = GetComponent<BoxCollider>();
            return boxColliderCache;
        }
    }

    // The anchor point's place inside the rectangle, as fractions from the lower-left corner; an
    // unknown code answers none, which puts the lower-left corner at the pivot.
    static bool AnchorFraction(int code, out Vector2 fraction)
    {
        fraction = Vector2.zero;
        if (code < 0 || code > 8)
            return false;
        fraction = new Vector2((code % 3) * 0.5f, (code / 3) * 0.5f);
        return true;
    }

    Vector3 CornerOffset()
    {
        Vector2 f;
        AnchorFraction(anchor, out f);
        return new Vector3(-f.x * size.x, -f.y * size.y, 0f);
    }

    /// Writes the rectangle's four vertices, texture coordinates, two triangles and bounds into the mesh and
    /// answers it.
    public Mesh FillMesh(Mesh mesh)
    {
        Vector3 c = CornerOffset();
        mesh.vertices = new Vector3[]
        {
            c + new Vector3(0f, 0f, -depth), c + new Vector3(size.x, 0f, -depth),
            c + new Vector3(0f, size.y, -depth), c + new Vector3(size.x, size.y, -depth),
        };
        mesh.uv = quadUVs;
        mesh.triangles = quadTriangles;
        Vector3 far = c + new Vector3(size.x, size.y, 0f);
        mesh.bounds = new Bounds((c + far) / 2f, far - c);
        return mesh;
    }

    /// Fills the rectangle mesh (made when the filter has none) and adds, fits or removes the box collider as
    /// createCollider says; Awake does it.
    public void Build()
    {
        MeshFilter filter = MeshFilterComponent;
        Mesh mesh = filter.sharedMesh;
        if (mesh == null)
        {
            mesh = new Mesh();
            mesh.hideFlags = HideFlags.DontSave;
            filter.sharedMesh = FillMesh(mesh);
        }
        else
            FillMesh(mesh);
        BoxCollider box = BoxColliderComponent;
        if (!createCollider)
        {
            if (box != null)
                Object.DestroyImmediate(box);
            boxColliderCache = null;
            return;
        }
        if (box == null)
        {
            box = gameObject.AddComponent<BoxCollider>();
            boxColliderCache = box;
        }
        Bounds b = mesh.bounds;
        box.center = new Vector3(b.center.x, b.center.y, -depth);
        box.size = new Vector3(b.size.x, b.size.y, 0.0002f);
    }

    /// Moves the rectangle's edges by the deltas (local space): the size grows by dMax - dMin and
    /// the pivot moves so that the new lower-left corner is the old one plus dMin.
    public void Reshape(Vector3 dMin, Vector3 dMax)
    {
        Vector3 s = new Vector3(size.x, size.y, 0f);
        Vector2 f;
        AnchorFraction(anchor, out f);
        Vector3 c = new Vector3(-f.x * s.x, -f.y * s.y, 0f);
        Vector3 n = s + dMax - dMin;
        Vector3 moved = new Vector3(Mathf.NearlyEqual(s.x, 0f) ? 0f : c.x * n.x / s.x,
                                    Mathf.NearlyEqual(s.y, 0f) ? 0f : c.y * n.y / s.y, 0f);
        Vector3 shift = c + dMin - moved;
        shift.z = 0f;
        transform.position = transform.TransformPoint(shift);
        size = new Vector2(n.x, n.y);
        Build();
    }

    void Awake()
    {
        Build();
    }

    void OnDestroy()
    {
        MeshFilter filter = MeshFilterComponent;
        if (filter != null && filter.sharedMesh != null)
            Object.Destroy(filter.sharedMesh);
    }
}
