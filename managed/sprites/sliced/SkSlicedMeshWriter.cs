using QuarnEngine;

// The sized kinds of the mesh writer: a nine-slice grid stretched over a size in texture pixels
// with borders that keep their own size, and a size covered with whole copies of the sprite with
// the last column and row cut to fit.
public static partial class SkSpriteMeshWriter
{
    // Nine cells of the 4 x 4 grid (vertex 4 * row + column), two triangles each wound like the
    // cropped quad; the centre cell's six entries come last so a hollow panel drops them.
    static readonly int[] NineSliceTable = BuildNineSliceTable();

    static int[] BuildNineSliceTable()
    {
        int[] table = new int[54];
        int k = 0;
        for (int cell = 0; cell < 9; cell++)
        {
            int row = cell / 3, column = cell % 3;
            if (row == 1 && column == 1)
                continue;
            k = WriteCell(table, k, row, column);
        }
        WriteCell(table, k, 1, 1);
        return table;
    }

    static int WriteCell(int[] table, int k, int row, int column)
    {
        int a = 4 * row + column, b = a + 1, c = a + 4, d = a + 5;
        table[k++] = a;
        table[k++] = d;
        table[k++] = b;
        table[k++] = c;
        table[k++] = d;
        table[k++] = a;
        return k;
    }

    /// The vertices (16) and indices (54, or 48 when hollow) of a nine-slice panel; 0 and 0 when the
    /// definition is no four-vertex quad.
    public static void CountNineSlice(out int vertices, out int indices, SkSpriteEntry definition, bool hollow)
    {
        bool quad = definition.positions.Length == 4;
        vertices = quad ? 16 : 0;
        indices = quad ? (hollow ? 48 : 54) : 0;
    }

    // Whole-pixel anchor offset of a size: column and row 0, 1, 2 give 0, -half, -whole.
    static float AnchorShift(int part, float size)
    {
        return part == 0 ? 0f : part == 1 ? -Trunc(size / 2f) : -Trunc(size);
    }

    /// Writes the 16 positions and texture coordinates of a nine-slice panel of pixelSize texture
    /// pixels from offset on, with borders given as shares of the quad, placed by the anchor code, and
    /// puts out its area's centre and half-size; nothing is written for a definition that is no
    /// four-vertex quad.
    public static void WriteNineSlice(Vector3[] positions, Vector2[] uvs, int offset, out Vector3 centre, out Vector3 extent,
                                      SkSpriteEntry definition, Vector3 scale, Vector2 pixelSize,
                                      float left, float bottom, float right, float top, int anchor, float zCentre, float zHalfDepth)
    {
        centre = Vector3.zero;
        extent = Vector3.zero;
        if (definition.positions.Length != 4)
            return;
        Vector3[] p = definition.positions;
        Vector2 texel = definition.texelExtent;
        float qw = p[1].x - p[0].x, qh = p[2].y - p[0].y;
        float l = left * qw, r = right * qw, b = bottom * qh, t = top * qh;
        float w = pixelSize.x * texel.x, h = pixelSize.y * texel.y;

        float ax = 0f, ay = 0f;
        if (anchor >= 0 && anchor <= 8)
        {
            ax = AnchorShift(anchor % 3, pixelSize.x) * texel.x;
            ay = AnchorShift(anchor / 3, pixelSize.y) * texel.y;
        }
        centre = new Vector3(scale.x * (w * 0.5f + ax), scale.y * (h * 0.5f + ay), zCentre);
        extent = new Vector3(scale.x * w * 0.5f, scale.y * h * 0.5f, zHalfDepth);

        // Texture steps come from the coordinate differences, which also covers rotated regions.
        Vector2 t0 = definition.uvs[0], du = definition.uvs[1] - t0, dv = definition.uvs[2] - t0;
        float[] ys = { 0f, b, h - t, h };
        float[] vs = { 0f, bottom, 1f - top, 1f };
        float[] xs = { 0f, l, w - r, w };
        float[] us = { 0f, left, 1f - right, 1f };
        // The grid's outer ring stays on the reported area: the borders keep their own size and
        // the drawn panel matches its bounds and box collider.
        for (int row = 0; row < 4; row++)
        {
            Vector2 rowStart = t0 + dv * vs[row];
            for (int column = 0; column < 4; column++)
            {
                int i = offset + 4 * row + column;
                positions[i] = new Vector3((ax + xs[column]) * scale.x, (ay + ys[row]) * scale.y, 0f);
                uvs[i] = rowStart + du * us[column];
            }
        }
    }

    /// Writes the panel's triangle indices (48 when hollow, else 54) from offset on, vertex numbers
    /// counted from vertexBase; nothing for a definition that is no four-vertex quad.
    public static void WriteNineSliceIndices(int[] indices, int offset, int vertexBase, SkSpriteEntry definition, bool hollow)
    {
        if (definition.positions.Length != 4)
            return;
        int n = hollow ? 48 : 54;
        for (int i = 0; i < n; i++)
            indices[offset + i] = vertexBase + NineSliceTable[i];
    }

    static void RepeatGrid(SkSpriteEntry definition, Vector2 pixelSize, out int columns, out int rows)
    {
        Vector3 untrimmed = definition.fullBounds[1];
        Vector2 texel = definition.texelExtent;
        columns = (int)System.Math.Ceiling(pixelSize.x * texel.x / untrimmed.x);
        rows = (int)System.Math.Ceiling(pixelSize.y * texel.y / untrimmed.y);
    }

    /// The vertices (4 a copy) and indices (6 a copy) of whole copies of the sprite's untrimmed size
    /// over pixelSize texture pixels.
    public static void CountRepeat(out int vertices, out int indices, SkSpriteEntry definition, Vector2 pixelSize)
    {
        int columns, rows;
        RepeatGrid(definition, pixelSize, out columns, out rows);
        vertices = 4 * columns * rows;
        indices = 6 * columns * rows;
    }

    /// Writes the positions and texture coordinates of the copies covering pixelSize texture pixels
    /// from offset on, the last column and row cut to fit and the whole placed by the anchor code, and
    /// puts out the area's centre and half-size.
    public static void WriteRepeat(Vector3[] positions, Vector2[] uvs, int offset, out Vector3 centre, out Vector3 extent,
                                   SkSpriteEntry definition, Vector3 scale, Vector2 pixelSize, int anchor, float zCentre, float zHalfDepth)
    {
        centre = Vector3.zero;
        extent = Vector3.zero;
        int columns, rows;
        RepeatGrid(definition, pixelSize, out columns, out rows);
        Vector2 texel = definition.texelExtent;
        float tw = pixelSize.x * texel.x * scale.x, th = pixelSize.y * texel.y * scale.y;
        Vector2 e = new Vector2(texel.x * scale.x * 0.1f, texel.y * scale.y * 0.1f);

        Vector3 a = Vector3.zero;
        if (anchor >= 0 && anchor <= 8)
        {
            int column = anchor % 3, row = anchor / 3;
            a.x = column == 0 ? 0f : column == 1 ? -tw / 2f : -tw;
            a.y = row == 0 ? 0f : row == 1 ? -th / 2f : -th;
        }
        Vector3 p0 = definition.positions[0], p3 = definition.positions[3];
        Vector3 origin0 = a - Vector3.MultiplyComponents(p0, scale);
        centre = new Vector3(tw * 0.5f + a.x, th * 0.5f + a.y, zCentre);
        extent = new Vector3(tw * 0.5f, th * 0.5f, zHalfDepth);
        Vector3 untrimmed = definition.fullBounds[1];
        Vector2 step = new Vector2(untrimmed.x * scale.x, untrimmed.y * scale.y);
        Vector2 t0 = definition.uvs[0], t3 = definition.uvs[3];
        bool rotated = definition.flip != SkFlipKind.None;

        int v = offset;
        float cy = 0f;
        for (int row = 0; row < rows; row++)
        {
            float cx = 0f;
            for (int column = 0; column < columns; column++)
            {
                float fx = 1f, fy = 1f;
                if (Mathf.Abs(cx + step.x) > Mathf.Abs(tw) + e.x)
                    fx = (tw % step.x) / step.x;
                if (Mathf.Abs(cy + step.y) > Mathf.Abs(th) + e.y)
                    fy = (th % step.y) / step.y;
                Vector3 origin = new Vector3(cx, cy, 0f) + origin0;
                if (fx == 1f && fy == 1f)
                {
                    for (int k = 0; k < 4; k++)
                    {
                        positions[v + k] = origin + Vector3.MultiplyComponents(definition.positions[k], scale);
                        uvs[v + k] = definition.uvs[k];
                    }
                }
                else
                {
                    Vector3 lower = Vector3.MultiplyComponents(p0, scale);
                    Vector3 upper = new Vector3(Mathf.Lerp(p0.x, p3.x, fx) * scale.x, Mathf.Lerp(p0.y, p3.y, fy) * scale.y, lower.z);
                    positions[v + 0] = origin + lower;
                    positions[v + 1] = origin + new Vector3(upper.x, lower.y, lower.z);
                    positions[v + 2] = origin + new Vector3(lower.x, upper.y, lower.z);
                    positions[v + 3] = origin + upper;
                    Vector2 ta = t0;
                    if (!rotated)
                    {
                        Vector2 tb = new Vector2(Mathf.Lerp(t0.x, t3.x, fx), Mathf.Lerp(t0.y, t3.y, fy));
                        uvs[v + 0] = ta;
                        uvs[v + 1] = new Vector2(tb.x, ta.y);
                        uvs[v + 2] = new Vector2(ta.x, tb.y);
                        uvs[v + 3] = tb;
                    }
                    else
                    {
                        Vector2 tb = new Vector2(Mathf.Lerp(t0.x, t3.x, fy), Mathf.Lerp(t0.y, t3.y, fx));
                        uvs[v + 0] = ta;
                        uvs[v + 1] = new Vector2(ta.x, tb.y);
                        uvs[v + 2] = new Vector2(tb.x, ta.y);
                        uvs[v + 3] = tb;
                    }
                }
                v += 4;
                cx += step.x;
            }
            cy += step.y;
        }
    }

    /// Writes the definition's quad indices once for every copy from offset on, vertex numbers counted
    /// from vertexBase.
    public static void WriteRepeatIndices(int[] indices, int offset, int vertexBase, SkSpriteEntry definition, Vector2 pixelSize)
    {
        int vertices, count;
        CountRepeat(out vertices, out count, definition, pixelSize);
        int[] quad = definition.indices;
        for (int k = 0; k < count / 6; k++)
            for (int m = 0; m < 6; m++)
                indices[offset + 6 * k + m] = vertexBase + 4 * k + quad[m];
    }
}
