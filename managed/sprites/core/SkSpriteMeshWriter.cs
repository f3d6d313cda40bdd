using QuarnEngine;

/// Writes the geometry of the kit's sprite kinds into caller-owned arrays, which the caller sizes
/// from the count operations: an index outside an array raises the runtime's exception mid-write.
public static partial class SkSpriteMeshWriter
{
    /// Writes the colour into count entries from start on, its red, green and blue multiplied by its
    /// alpha when premultiplied.
    public static void FillColors(Color32[] colors, int start, int count, Color color, bool premultiplied)
    {
        if (premultiplied)
        {
            color.r *= color.a;
            color.g *= color.a;
            color.b *= color.a;
        }
        Color32 packed = color;
        for (int i = 0; i < count; i++)
            colors[start + i] = packed;
    }

    /// True when the count colours from start on are all (255, 255, 255, 255): a mesh of them can
    /// leave its colour channel out and draw the same.
    public static bool AllOpaqueWhite(Color32[] colors, int start, int count)
    {
        for (int i = start; i < start + count; i++)
        {
            Color32 c = colors[i];
            if ((c.r & c.g & c.b & c.a) != 255)
                return false;
        }
        return true;
    }

    /// A pixel point of a width x height image, from its top-left corner with y downward, for
    /// anchor codes 0 (lower left) to 8 (upper right); other codes give (0, 0).
    public static Vector2 AnchorPoint(int anchor, float width, float height)
    {
        if (anchor < 0 || anchor > 8)
            return Vector2.zero;
        int column = anchor % 3, row = anchor / 3;
        float x = column == 0 ? 0f : column == 1 ? Trunc(width / 2f) : Trunc(width);
        float y = row == 0 ? Trunc(height) : row == 1 ? Trunc(height / 2f) : 0f;
        return new Vector2(x, y);
    }

    static float Trunc(float value)
    {
        return (float)System.Math.Truncate(value);
    }

    /// The vertices and indices of a plain sprite: the definition's own.
    public static void CountPlain(out int vertices, out int indices, SkSpriteEntry definition)
    {
        vertices = definition.positions.Length;
        indices = definition.indices.Length;
    }

    /// Writes the definition's positions times the scale, its texture coordinates and (when the arrays
    /// are not null) its normals and tangents from offset on.
    public static void WritePlain(Vector3[] positions, Vector2[] uvs, Vector3[] normals, Vector4[] tangents, int offset,
                                  SkSpriteEntry definition, Vector3 scale)
    {
        Vector3[] source = definition.positions;
        for (int i = 0; i < source.Length; i++)
            positions[offset + i] = new Vector3(source[i].x * scale.x, source[i].y * scale.y, source[i].z * scale.z);
        for (int i = 0; i < definition.uvs.Length; i++)
            uvs[offset + i] = definition.uvs[i];
        if (normals != null)
            for (int i = 0; i < definition.normals.Length; i++)
                normals[offset + i] = definition.normals[i];
        if (tangents != null)
            for (int i = 0; i < definition.tangents.Length; i++)
                tangents[offset + i] = definition.tangents[i];
    }

    /// Writes the definition's triangle indices from offset on, vertex numbers counted from vertexBase.
    public static void WritePlainIndices(int[] indices, int offset, int vertexBase, SkSpriteEntry definition)
    {
        int[] source = definition.indices;
        for (int i = 0; i < source.Length; i++)
            indices[offset + i] = vertexBase + source[i];
    }

    /// The vertices (4) and indices (6) of a cropped sprite; 0 and 0 when the definition is no
    /// four-vertex quad.
    public static void CountCropped(out int vertices, out int indices, SkSpriteEntry definition)
    {
        bool quad = definition.positions.Length == 4;
        vertices = quad ? 4 : 0;
        indices = quad ? 6 : 0;
    }

    /// Writes the four positions and texture coordinates of the part of the quad between low and high
    /// (shares of the untrimmed box) from offset on, and puts out that part's centre and half-size;
    /// nothing is written for a definition that is no four-vertex quad.
    public static void WriteCropped(Vector3[] positions, Vector2[] uvs, int offset, out Vector3 centre, out Vector3 extent,
                                    SkSpriteEntry definition, Vector3 scale, Vector2 low, Vector2 high, float zCentre, float zHalfDepth)
    {
        centre = Vector3.zero;
        extent = Vector3.zero;
        if (definition.positions.Length != 4)
            return;
        Vector3 fullCentre = definition.fullBounds[0], fullSize = definition.fullBounds[1];
        Vector3 uMin = fullCentre - fullSize * 0.5f, uMax = fullCentre + fullSize * 0.5f;
        float x0 = Mathf.Lerp(uMin.x, uMax.x, low.x), x1 = Mathf.Lerp(uMin.x, uMax.x, high.x);
        float y0 = Mathf.Lerp(uMin.y, uMax.y, low.y), y1 = Mathf.Lerp(uMin.y, uMax.y, high.y);

        Vector3 size = definition.bounds[1];
        Vector3 bMin = definition.bounds[0] - size * 0.5f;
        float fx0 = Mathf.Clamp01((x0 - bMin.x) / size.x), fx1 = Mathf.Clamp01((x1 - bMin.x) / size.x);
        float fy0 = Mathf.Clamp01((y0 - bMin.y) / size.y), fy1 = Mathf.Clamp01((y1 - bMin.y) / size.y);

        Vector3 p0 = definition.positions[0], p3 = definition.positions[3];
        Vector3 lower = new Vector3(Mathf.Lerp(p0.x, p3.x, fx0) * scale.x, Mathf.Lerp(p0.y, p3.y, fy0) * scale.y, p0.z * scale.z);
        Vector3 upper = new Vector3(Mathf.Lerp(p0.x, p3.x, fx1) * scale.x, Mathf.Lerp(p0.y, p3.y, fy1) * scale.y, p0.z * scale.z);
        centre = new Vector3(lower.x + (upper.x - lower.x) * 0.5f, lower.y + (upper.y - lower.y) * 0.5f, zCentre);
        extent = new Vector3((upper.x - lower.x) * 0.5f, (upper.y - lower.y) * 0.5f, zHalfDepth);

        positions[offset + 0] = new Vector3(lower.x, lower.y, lower.z);
        positions[offset + 1] = new Vector3(upper.x, lower.y, lower.z);
        positions[offset + 2] = new Vector3(lower.x, upper.y, lower.z);
        positions[offset + 3] = new Vector3(upper.x, upper.y, lower.z);

        Vector2 t0 = definition.uvs[0], t3 = definition.uvs[3];
        if (definition.flip == SkFlipKind.None)
        {
            Vector2 a = new Vector2(Mathf.Lerp(t0.x, t3.x, fx0), Mathf.Lerp(t0.y, t3.y, fy0));
            Vector2 b = new Vector2(Mathf.Lerp(t0.x, t3.x, fx1), Mathf.Lerp(t0.y, t3.y, fy1));
            uvs[offset + 0] = a;
            uvs[offset + 1] = new Vector2(b.x, a.y);
            uvs[offset + 2] = new Vector2(a.x, b.y);
            uvs[offset + 3] = b;
        }
        else
        {
            Vector2 a = new Vector2(Mathf.Lerp(t0.x, t3.x, fy0), Mathf.Lerp(t0.y, t3.y, fx0));
            Vector2 b = new Vector2(Mathf.Lerp(t0.x, t3.x, fy1), Mathf.Lerp(t0.y, t3.y, fx1));
            uvs[offset + 0] = a;
            uvs[offset + 1] = new Vector2(a.x, b.y);
            uvs[offset + 2] = new Vector2(b.x, a.y);
            uvs[offset + 3] = b;
        }
    }

    /// Writes the cropped quad's two triangles from offset on, vertex numbers counted from vertexBase;
    /// nothing for a definition that is no four-vertex quad.
    public static void WriteCroppedIndices(int[] indices, int offset, int vertexBase, SkSpriteEntry definition)
    {
        if (definition.positions.Length != 4)
            return;
        indices[offset + 0] = vertexBase + 0;
        indices[offset + 1] = vertexBase + 3;
        indices[offset + 2] = vertexBase + 1;
        indices[offset + 3] = vertexBase + 2;
        indices[offset + 4] = vertexBase + 3;
        indices[offset + 5] = vertexBase + 0;
    }

    /// Gives every position a normal and tangent blended from the quad's four corner values by where it
    /// lies between low and high; corner arrays that do not hold four values are left out.
    public static void BlendCornerNormals(Vector3[] positions, Vector3 low, Vector3 high, Vector3[] cornerNormals, Vector4[] cornerTangents,
                                          Vector3[] outNormals, Vector4[] outTangents)
    {
        Vector3 size = high - low;
        bool blendNormals = cornerNormals != null && cornerNormals.Length == 4;
        bool blendTangents = cornerTangents != null && cornerTangents.Length == 4;
        for (int i = 0; i < positions.Length; i++)
        {
            Vector3 p = positions[i];
            float u = (p.x - low.x) / size.x, v = (p.y - low.y) / size.y;
            float w0 = (1f - u) * (1f - v), w1 = u * (1f - v), w2 = (1f - u) * v, w3 = u * v;
            if (blendNormals && outNormals != null && i < outNormals.Length)
                outNormals[i] = cornerNormals[0] * w0 + cornerNormals[1] * w1 + cornerNormals[2] * w2 + cornerNormals[3] * w3;
            if (blendTangents && outTangents != null && i < outTangents.Length)
                outTangents[i] = cornerTangents[0] * w0 + cornerTangents[1] * w1 + cornerTangents[2] * w2 + cornerTangents[3] * w3;
        }
    }
}
