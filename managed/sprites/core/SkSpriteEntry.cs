using QuarnEngine;

/// The collider a sprite definition asks for.
public enum SkColliderKind
{
    /// The definition carries no collider data: colliders on the object are left alone.
    NotSet = 0,
    /// The sprite has no collider; a box collider already there is parked out of reach.
    NoCollider = 1,
    /// A box collider, centre and half-size in colliderPoints[0] and [1]; one is added when missing.
    Box = 2,
    /// A mesh collider of colliderPoints and colliderTriangles; one is added when missing.
    Mesh = 3,
}

/// Which physics world a sprite definition's collider belongs to.
public enum SkPhysicsKind
{
    /// The 3D physics world: box and mesh colliders.
    World3D = 0,
    /// The 2D physics world: a box in colliderPoints or the outlines in polygonPaths and edgePaths, which
    /// a tile map builds as edge colliders (a sprite component builds no 2D collider).
    World2D = 1,
}

/// How a sprite's region is stored in its texture. Code 1 is an older rotated code that every
/// consumer treats like Rotated.
public enum SkFlipKind
{
    /// The region is stored upright.
    None = 0,
    /// The older code of a rotated region, read like Rotated.
    RotatedLegacy = 1,
    /// The region holds the image turned by 90 degrees.
    Rotated = 2,
}

/// One 2D collider outline.
[System.Serializable]
public class SkColliderPath
{
    /// The outline's points in the sprite's local space.
    public Vector2[] points = new Vector2[0];
}

/// A named point of a sprite (where children attach).
[System.Serializable]
public class SkMountPoint
{
    /// The mount point's name, which the child kept there carries.
    public string name = "";
    /// The point in the sprite's local space, before its scale.
    public Vector3 position = Vector3.zero;
    /// The turn about z, in degrees, of what is kept at the point.
    public float angle = 0f;

    /// Copies the other point's name, position and angle.
    public void CopyFrom(SkMountPoint other)
    {
        name = other.name;
        position = other.position;
        angle = other.angle;
    }

    /// True when the other point has the same name, position and angle (not an ordering).
    public bool CompareTo(SkMountPoint other)
    {
        return name == other.name && position == other.position && angle == other.angle;
    }
}

/// One sprite of a collection: its quad (or custom) geometry, texture coordinates, material and
/// collider data.
[System.Serializable]
public class SkSpriteEntry
{
    /// The kit's standard quad over vertices 0 (bottom left), 1 (bottom right), 2 (top left) and
    /// 3 (top right), wound to face a camera looking along +z.
    public static int[] StandardQuadIndices()
    {
        return new int[] { 0, 3, 1, 2, 3, 0 };
    }

    /// The definition's name, by which sprites look it up; an empty name marks an unused slot.
    public string name = "";
    /// The trimmed drawn area in local units: centre, then size.
    public Vector3[] bounds = new Vector3[0];
    /// The untrimmed box (the whole image before its empty edges were cut) in local units: centre, then
    /// size.
    public Vector3[] fullBounds = new Vector3[0];
    /// The vertex positions in local units; a quad's are bottom left, bottom right, top left, top
    /// right.
    public Vector3[] positions = new Vector3[0];
    /// The vertex normals, one per position, or none.
    public Vector3[] normals = new Vector3[0];
    /// The vertex tangents, one per position, or none.
    public Vector4[] tangents = new Vector4[0];
    /// The texture coordinates, one per position.
    public Vector2[] uvs = new Vector2[0];
    /// The triangle indices over positions; the standard quad's when made.
    public int[] indices = StandardQuadIndices();
    /// The definition's material; sprites draw with drawMaterial, which is this one or its slot's copy.
    public Material material;
    /// The material sprites draw with, set when the collection is first used: material itself, or its
    /// slot's copy for a collection whose textures come from bytes.
    [System.NonSerialized] public Material drawMaterial;
    /// The index of the definition's material in the collection's materials.
    public int materialSlot;
    /// The local units one texture pixel covers, across and up.
    public Vector2 texelExtent;
    /// How the region is stored in the texture: upright or turned.
    public SkFlipKind flip;
    /// Whether the geometry is no plain quad; the cropped and nine-slice kinds draw nothing of such a
    /// definition.
    public bool customGeometry;
    /// The physics world the collider belongs to: 3D (box and mesh colliders) or 2D (a tile map's edge
    /// colliders). A tile map takes its world from its collection's first definition.
    public SkPhysicsKind physicsKind;
    /// The collider the definition asks for; NotSet leaves the object's colliders alone.
    public SkColliderKind colliderKind;
    /// A box's centre and half-size, or a mesh collider's vertices, in local units before the sprite's
    /// scale.
    public Vector3[] colliderPoints = new Vector3[0];
    /// The mesh collider's triangle indices over colliderPoints.
    public int[] colliderTriangles = new int[0];
    /// The same triangles wound the other way, for a sprite mirrored by its scale.
    public int[] colliderTrianglesMirrored = new int[0];
    /// Whether the mesh collider uses the convex hull of its points.
    public bool colliderIsConvex;
    /// Whether sphere contacts against the mesh collider are smoothed.
    public bool colliderSmoothSpheres;
    /// The closed outlines of a 2D collider.
    public SkColliderPath[] polygonPaths = new SkColliderPath[0];
    /// The open outlines of a 2D edge collider.
    public SkColliderPath[] edgePaths = new SkColliderPath[0];
    /// The named points where SkMountFollower keeps children.
    public SkMountPoint[] mountPoints = new SkMountPoint[0];

    /// The authoring source's material. Stored with the definition, read by no code of the kit, like
    /// the extrusion flag and the packing numbers below.
    public Material sourceMaterial;
    /// Whether the source region was packed with extrusion; stored, read by no code of the kit.
    public bool extruded;
    /// The region's packing x; stored, read by no code of the kit.
    public int packedX;
    /// The region's packing y; stored, read by no code of the kit.
    public int packedY;
    /// The region's packing width; stored, read by no code of the kit.
    public int packedWidth;
    /// The region's packing height; stored, read by no code of the kit.
    public int packedHeight;

    /// True when the definition has a name.
    public bool IsValid()
    {
        return name.Length != 0;
    }

    /// The trimmed drawn area as Bounds, in local units.
    public Bounds GetBounds()
    {
        return new Bounds(bounds[0], bounds[1]);
    }

    /// The untrimmed box as Bounds, in local units.
    public Bounds GetFullBounds()
    {
        return new Bounds(fullBounds[0], fullBounds[1]);
    }
}
