using QuarnEngine;

// The collider kinds of the mesh writer: a box given by centre and half size, and a definition's
// own collider mesh, placed through a transform into the space of the mesh being filled. The
// triangle winding follows the transform's handedness (the sign of the determinant of its linear
// part, so that turns never count as mirrors) so mirrored objects keep outward faces.
public static partial class SkSpriteMeshWriter
{
    /// The box's 12 triangles, two per face (-z, +z, -x, +x, -y, +y), over the corner numbering of
    /// cubeCorners. The plain table faces every triangle out under the front-face rule of the kit's
    /// quad; the mirrored one holds the same triangles wound the other way.
    public static readonly int[] boxIndices =
    {
        0, 6, 2, 4, 6, 0, 1, 3, 7, 5, 1, 7, 0, 1, 5, 4, 0, 5,
        2, 7, 3, 6, 7, 2, 0, 3, 1, 2, 3, 0, 4, 5, 7, 6, 4, 7,
    };

    /// The box's 12 triangles of boxIndices wound the other way, for mirrored transforms.
    public static readonly int[] boxIndicesMirrored =
    {
        0, 2, 6, 4, 0, 6, 1, 7, 3, 5, 7, 1, 0, 5, 1, 4, 5, 0,
        2, 3, 7, 6, 2, 7, 0, 1, 3, 2, 0, 3, 4, 7, 5, 6, 7, 4,
    };

    /// Corner i: x from bit 1, y from bit 2, z from bit 0 (set = +1).
    public static readonly Vector3[] cubeCorners =
    {
        new Vector3(-1f, -1f, -1f), new Vector3(-1f, -1f, 1f), new Vector3(1f, -1f, -1f), new Vector3(1f, -1f, 1f),
        new Vector3(-1f, 1f, -1f), new Vector3(-1f, 1f, 1f), new Vector3(1f, 1f, -1f), new Vector3(1f, 1f, 1f),
    };

    /// Scratch of the box writes: each write sets its diagonal and translation, the rest stays.
    public static Matrix4x4 boxMatrix = Matrix4x4.identity;

    /// The determinant of the transform's upper-left 3 x 3 part: negative when it mirrors.
    public static float LinearDeterminant(Matrix4x4 m)
    {
        return m.m00 * (m.m11 * m.m22 - m.m12 * m.m21) - m.m01 * (m.m10 * m.m22 - m.m12 * m.m20) + m.m02 * (m.m10 * m.m21 - m.m11 * m.m20);
    }

    /// Writes the box's 8 corners through the transform (centre and half-size times the scale) and its
    /// 36 indices, wound by the handedness of the transform and the scale.
    public static void WriteBoxCollider(Vector3[] vertices, int[] indices, int vertexOffset, int indexOffset, int vertexBase,
                                        Vector3 centre, Vector3 halfSize, Matrix4x4 transform, Vector3 scale)
    {
        boxMatrix.m00 = halfSize.x * scale.x;
        boxMatrix.m11 = halfSize.y * scale.y;
        boxMatrix.m22 = halfSize.z * scale.z;
        boxMatrix.m03 = centre.x * scale.x;
        boxMatrix.m13 = centre.y * scale.y;
        boxMatrix.m23 = centre.z * scale.z;
        Matrix4x4 m = transform * boxMatrix;
        for (int i = 0; i < 8; i++)
            vertices[vertexOffset + i] = m.MultiplyPoint(cubeCorners[i]);
        float d = LinearDeterminant(transform) * scale.x * scale.y * scale.z;
        int[] table = d < 0f ? boxIndicesMirrored : boxIndices;
        for (int i = 0; i < table.Length; i++)
            indices[indexOffset + i] = vertexBase + table[i];
    }

    /// Writes the definition's collider points, times the scale, through the transform and its collider
    /// triangles, the mirrored list when the transform mirrors.
    public static void WriteMeshCollider(Vector3[] vertices, int[] indices, int vertexOffset, int indexOffset, int vertexBase,
                                         SkSpriteEntry definition, Matrix4x4 transform, Vector3 scale)
    {
        Vector3[] points = definition.colliderPoints;
        for (int i = 0; i < points.Length; i++)
            vertices[vertexOffset + i] = transform.MultiplyPoint(Vector3.MultiplyComponents(points[i], scale));
        // Only the transform decides; the scale does not take part.
        float d = LinearDeterminant(transform);
        int[] list = d < 0f ? definition.colliderTrianglesMirrored : definition.colliderTriangles;
        for (int i = 0; i < list.Length; i++)
            indices[indexOffset + i] = vertexBase + list[i];
    }
}
