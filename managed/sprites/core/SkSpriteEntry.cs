using QuarnEngine;

public enum SkColliderKind
{
    NotSet = 0,
    NoCollider = 1,
    Box = 2,
    Mesh = 3,
}

public enum SkPhysicsKind
{
    World3D = 0,
    World2D = 1,
}

/// How a sprite's region is stored in its texture. Code 1 is an older rotated code that every
/// consumer treats like Rotated.
public enum SkFlipKind
{
    None = 0,
    RotatedLegacy = 1,
    Rotated = 2,
}

/// One 2D collider outline.
[System.Serializable]
public class SkColliderPath
{
    public Vector2[] points = new Vector2[0];
}

/// A named point of a sprite (where children attach).
[System.Serializable]
public class SkMountPoint
{
    public string name = "";
    public Vector3 position = Vector3.zero;
    public float angle = 0f;

    public void CopyFrom(SkMountPoint other)
    {
        name = other.name;
        position = other.position;
        angle = other.angle;
    }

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

    public string name = "";
    public Vector3[] bounds = new Vector3[0];
    public Vector3[] fullBounds = new Vector3[0];
    public Vector3[] positions = new Vector3[0];
    public Vector3[] normals = new Vector3[0];
    public Vector4[] tangents = new Vector4[0];
    public Vector2[] uvs = new Vector2[0];
    public int[] indices = StandardQuadIndices();
    public Material material;
    [System.NonSerialized] public Material drawMaterial;
    public int materialSlot;
    public Vector2 texelExtent;
    public SkFlipKind flip;
    public bool customGeometry;
    public SkPhysicsKind physicsKind;
    public SkColliderKind colliderKind;
    public Vector3[] colliderPoints = new Vector3[0];
    public int[] colliderTriangles = new int[0];
    public int[] colliderTrianglesMirrored = new int[0];
    public bool colliderIsConvex;
    public bool colliderSmoothSpheres;
    public SkColliderPath[] polygonPaths = new SkColliderPath[0];
    public SkColliderPath[] edgePaths = new SkColliderPath[0];
    public SkMountPoint[] mountPoints = new SkMountPoint[0];

    /// Stored with the definition, read by no code of the kit: the authoring source's material,
    /// whether the source region was packed with extrusion, and its packing numbers.
    public Material sourceMaterial;
    public bool extruded;
    public int packedX;
    public int packedY;
    public int packedWidth;
    public int packedHeight;

    public bool IsValid()
    {
        return name.Length != 0;
    }

    public Bounds GetBounds()
    {
        return new Bounds(bounds[0], bounds[1]);
    }

    public Bounds GetFullBounds()
    {
        return new Bounds(fullBounds[0], fullBounds[1]);
    }
}
