using QuarnEngine;

/// Turns a string into one quad per drawn character, written into caller-owned arrays of a fixed
/// number of glyph slots (four vertices each), with anchoring, line breaks, spacing, kerning and the
/// inline colour and gradient commands (a caret followed by c, C, g, G or a digit). Measuring,
/// building and the label's word wrap read a text alike: the same characters are commands, the same
/// ones break lines. The builder keeps its colours in statics: main thread only.
public static class SkTextGeometry
{
    /// The label settings, font and text that one geometry call works from.
    public sealed class Request
    {
        /// The label's settings: anchor, scale, spacing, kerning, styling and glyph limit.
        public SkLabelData labelData;
        /// The font (variant) to draw with.
        public SkBitmapFont font;
        /// The text to lay out; MakeRequest turns null into the empty text.
        public string text = "";
    }

    static readonly Request request = new Request();

    /// The most glyph slots a label holds: four vertices each, within the 65000 vertices an engine
    /// mesh takes. A stored glyph limit beyond it (or below 0) gets this many (or none), so that
    /// the buffer sizes cannot overflow.
    public const int MaxGlyphSlots = 16250;

    /// The glyph slots a label of that glyph limit gets: the limit, kept within 0 and MaxGlyphSlots.
    public static int GlyphSlots(int glyphLimit)
    {
        return glyphLimit < 0 ? 0 : glyphLimit > MaxGlyphSlots ? MaxGlyphSlots : glyphLimit;
    }

    /// The vertex colours that pick each channel of a packed font: blue, green, red and alpha for channels 0 to
    /// 3.
    public static readonly Color32[] ChannelColors =
    {
        new Color32(0, 0, 255, 0), new Color32(0, 255, 0, 0), new Color32(255, 0, 0, 0), new Color32(0, 0, 0, 255),
    };
    /// The magenta a malformed colour command draws in.
    public static readonly Color32 ErrorColor = new Color32(255, 0, 255, 255);
    static readonly Color32 White = new Color32(255, 255, 255, 255);

    // The box of the vertices the last BuildGeometry wrote (glyphs after their line shifts, and
    // the origin for collapsed slots), so that a label sets its bounds without walking them again.
    // Valid only for that array from slot 0, and only when no coordinate was NaN.
    static Vector3[] boxPositions;
    static int boxVertices;
    static float boxLowX, boxLowY, boxHighX, boxHighY;
    static bool boxAny;

    static Color32 topColor = White;
    static Color32 bottomColor = White;
    static float gradientU;
    static int gradientCount = 1;

    /// Fills the one shared request with the settings, font and text (null as empty) and answers it: main
    /// thread only, and each call reuses it.
    public static Request MakeRequest(SkLabelData data, SkBitmapFont font, string text)
    {
        request.labelData = data;
        request.font = font;
        request.text = text ?? "";
        return request;
    }

    /// The vertices and indices the request's glyph slots take: 4 and 6 per slot.
    public static void CountBuffers(Request r, out int vertices, out int indices)
    {
        int limit = GlyphSlots(r.labelData.glyphLimit);
        vertices = 4 * limit;
        indices = 6 * limit;
    }

    /// Characters a caret command takes after the caret: c 5, C and g 9, G 17, a gradient digit 1.
    public static int CommandLength(char command)
    {
        switch (command)
        {
            case 'c': return 5;
            case 'C': return 9;
            case 'g': return 9;
            case 'G': return 17;
        }
        return command >= '0' && command <= '9' ? 1 : 0;
    }

    /// The distance between two lines: the font's line height plus the label's line spacing, times the label's
    /// y scale.
    public static float LineHeight(Request r)
    {
        return (r.font.lineHeight + r.labelData.lineSpacing) * r.labelData.scale.y;
    }

    static float PenAdvance(SkFontChar glyph, Request r)
    {
        return (glyph.advance + r.labelData.spacing) * r.labelData.scale.x;
    }

    static float Kerning(string text, int i, Request r)
    {
        SkKernPair[] pairs = r.font.kerning;
        if (!r.labelData.kerning || pairs == null || i + 1 >= text.Length)
            return 0f;
        int first = text[i], second = text[i + 1];
        for (int k = 0; k < pairs.Length; k++)
        {
            SkKernPair pair = pairs[k];
            if (pair != null && pair.first == first && pair.second == second)
                return pair.amount * r.labelData.scale.x;
        }
        return 0f;
    }

    /// The size of the text as the builder lays it out, counting only the glyphs that fit the label's slots:
    /// the widest line's width and, as a negative y, one line height per line; zero without a drawable font.
    public static Vector2 MeasureString(string text, Request r)
    {
        if (text == null || r.font == null || !r.font.PrepareGlyphs())
            return Vector2.zero;
        return Measure(text, r, true);
    }

    // The walk of MeasureString; without widths only the lines count (no glyph look-ups), which is
    // all the vertical offset needs.
    static Vector2 Measure(string text, Request r, bool widths)
    {
        SkLabelData d = r.labelData;
        float h = LineHeight(r);
        float x = 0f, widest = 0f, y = 0f;
        int glyphs = 0, limit = GlyphSlots(d.glyphLimit);
        for (int i = 0; i < text.Length && glyphs < limit; i++)
        {
            char c = text[i];
            if (c == '\n')
            {
                widest = Mathf.Max(widest, x);
                x = 0f;
                y -= h;
                continue;
            }
            if (d.inlineStyling && c == '^' && i + 1 < text.Length)
            {
                if (text[i + 1] != '^')
                {
                    i += CommandLength(text[i + 1]);
                    continue;
                }
                i++;
            }
            if (widths)
                x += PenAdvance(r.font.GlyphOf(c), r) + Kerning(text, i, r);
            glyphs++;
        }
        return new Vector2(Mathf.Max(widest, x), y - h);
    }

    static float SnapDown(float value, float step)
    {
        if (step == 0f || float.IsNaN(step) || float.IsInfinity(step))
            return value;
        return Mathf.Floor(value / step) * step;
    }

    /// The y offset of the first line for a text of that height (negative, as MeasureString gives) and the
    /// label's anchor row: one line height down at the top, down by half the height more in the middle (snapped
    /// to texels from font data version 2 on), by all of it at the bottom.
    public static float VerticalOffset(float height, Request r)
    {
        float h = LineHeight(r);
        switch (r.labelData.anchor / 3)
        {
            case 1:
            {
                float v = -height / 2f - h;
                if (r.font.dataVersion >= 2)
                    v = SnapDown(v, r.font.texelSize.y * r.labelData.scale.y);
                return v;
            }
            case 2:
                return -height - h;
        }
        return -h;
    }

    /// The x shift of a line of that width for the label's anchor column: none at the left, half the width back
    /// in the centre (snapped to texels from font data version 2 on), the whole width at the right.
    public static float HorizontalOffset(float width, Request r)
    {
        switch (r.labelData.anchor % 3)
        {
            case 1:
            {
                float v = -width / 2f;
                if (r.font.dataVersion >= 2)
                    v = SnapDown(v, r.font.texelSize.x * r.labelData.scale.x);
                return v;
            }
            case 2:
                return -width;
        }
        return 0f;
    }

    /// Moves the vertices of glyph slots from up to to (exclusive), counted from vertex first, by dx along x.
    public static void ShiftLine(Vector3[] positions, int first, int from, int to, float dx)
    {
        // A left-aligned line moves by nothing.
        if (dx == 0f)
            return;
        for (int v = first + 4 * from; v < first + 4 * to; v++)
            positions[v].x += dx;
    }

    /// Writes the quads of the request's text into the arrays from vertex first on (positions, texture and
    /// gradient coordinates, colours) and collapses the unused slots to the origin; answers the number of
    /// glyphs written (0, every slot collapsed, for a font that cannot be drawn).
    public static int BuildGeometry(Vector3[] positions, Vector2[] uvs, Vector2[] gradientUvs, Color32[] colors, int first, Request r)
    {
        SkLabelData d = r.labelData;
        SkBitmapFont font = r.font;
        string text = r.text ?? "";
        topColor = bottomColor = White;
        int limit = GlyphSlots(d.glyphLimit);
        // The caller resolved the font (a plain reference test: this runs for every commit).
        if (ReferenceEquals(font, null) || !font.PrepareGlyphs())
        {
            // A font that cannot be drawn: every slot collapses.
            CollapseSlots(positions, uvs, gradientUvs, colors, first, 0, limit, false, false);
            boxPositions = null;
            return 0;
        }
        gradientCount = font.gradientCount;
        gradientU = d.gradientIndex / (float)Mathf.Max(1, font.gradientCount);
        bool gradients = font.gradientTexture && gradientUvs != null;

        float y0 = VerticalOffset(Measure(text, r, false).y, r);
        float h = LineHeight(r);
        float sx = d.scale.x, sy = d.scale.y, spacing = d.spacing;
        bool packed = font.packed, styling = d.inlineStyling;
        // The current colours, read again after each style command (which sets the statics).
        Color32 upper = topColor, lower = bottomColor;
        // Kerning and the glyph look-up in line (PenAdvance, Kerning, GlyphOf give the same).
        bool kerning = d.kerning && font.kerning != null;
        SkFontChar[] table = font.usesGlyphMap ? null : font.glyphs;
        float penX = 0f, penY = 0f;
        int n = 0, lineStart = 0;
        // The box so far, and the current line's horizontal extent before its shift. The probe
        // sums every coordinate: NaN when any is (or when infinities cancel), and then the box is
        // not offered.
        float lowX = float.PositiveInfinity, highX = float.NegativeInfinity;
        float lowY = float.PositiveInfinity, highY = float.NegativeInfinity;
        float lineLow = float.PositiveInfinity, lineHigh = float.NegativeInfinity;
        float probe = 0f;
        // The vertices are written without the struct constructors (calls in JIT code): this
        // loop runs for every glyph of every commit.
        for (int i = 0; i < text.Length && n < limit; i++)
        {
            char c = text[i];
            SkFontChar glyph = table != null ? table[c < table.Length ? c : 0] : font.GlyphOf(c);
            if (c == '\n')
            {
                if (lineStart != n)
                    EndLine(positions, first, lineStart, n, HorizontalOffset(penX, r), ref lineLow, ref lineHigh, ref lowX,
                            ref highX, ref probe);
                lineStart = n;
                penX = 0f;
                penY -= h;
                continue;
            }
            if (styling && c == '^')
            {
                if (i + 1 < text.Length && text[i + 1] == '^')
                {
                    i++;
                }
                else
                {
                    i += ApplyStyleCommand(text, i + 1);
                    upper = topColor;
                    lower = bottomColor;
                    continue;
                }
            }

            int b = first + 4 * n;
            float left = penX + glyph.p0.x * sx, right = penX + glyph.p1.x * sx;
            float top = y0 + penY + glyph.p0.y * sy, bottom = y0 + penY + glyph.p1.y * sy;
            // One local vertex, changed between the corners: four element stores and no
            // constructor calls.
            Vector3 vertex;
            vertex.x = left;
            vertex.y = top;
            vertex.z = 0f;
            positions[b] = vertex;
            vertex.x = right;
            positions[b + 1] = vertex;
            vertex.x = left;
            vertex.y = bottom;
            positions[b + 2] = vertex;
            vertex.x = right;
            positions[b + 3] = vertex;
            probe += left + right + top + bottom;
            if (left < lineLow) lineLow = left;
            if (left > lineHigh) lineHigh = left;
            if (right < lineLow) lineLow = right;
            if (right > lineHigh) lineHigh = right;
            if (top < lowY) lowY = top;
            if (top > highY) highY = top;
            if (bottom < lowY) lowY = bottom;
            if (bottom > highY) highY = bottom;
            float u0 = glyph.uv0.x, v0 = glyph.uv0.y, u1 = glyph.uv1.x, v1 = glyph.uv1.y;
            // A transposed glyph swaps the first and last corners' coordinates.
            float firstU = u0, firstV = v0, lastU = u1, lastV = v1;
            if (glyph.transposed)
            {
                firstU = u1;
                firstV = v1;
                lastU = u0;
                lastV = v0;
            }
            Vector2 uv;
            uv.x = firstU;
            uv.y = firstV;
            uvs[b] = uv;
            uv.x = u1;
            uv.y = v0;
            uvs[b + 1] = uv;
            uv.x = u0;
            uv.y = v1;
            uvs[b + 2] = uv;
            uv.x = lastU;
            uv.y = lastV;
            uvs[b + 3] = uv;
            if (gradients)
            {
                Vector2[] g = glyph.gradientUvs;
                for (int k = 0; k < 4; k++)
                {
                    Vector2 corner = g != null && k < g.Length ? g[k] : Vector2.zero;
                    gradientUvs[b + k] = new Vector2(corner.x + gradientU, corner.y);
                }
            }
            if (packed)
            {
                Color32 channel = ChannelColors[Mathf.Clamp(glyph.channel, 0, 3)];
                colors[b + 0] = colors[b + 1] = colors[b + 2] = colors[b + 3] = channel;
            }
            else
            {
                colors[b + 0] = colors[b + 1] = upper;
                colors[b + 2] = colors[b + 3] = lower;
            }
            // The advance rounds to a float as PenAdvance's result does.
            penX += (float)((glyph.advance + spacing) * sx) + (kerning ? Kerning(text, i, r) : 0f);
            n++;
        }
        if (lineStart != n)
            EndLine(positions, first, lineStart, n, HorizontalOffset(penX, r), ref lineLow, ref lineHigh, ref lowX, ref highX,
                    ref probe);
        CollapseSlots(positions, uvs, gradientUvs, colors, first, n, limit, gradients, font.packed);
        if (n < limit)
        {
            // Collapsed slots sit at the origin.
            if (0f < lowX) lowX = 0f;
            if (0f > highX) highX = 0f;
            if (0f < lowY) lowY = 0f;
            if (0f > highY) highY = 0f;
        }
        boxPositions = float.IsNaN(probe) ? null : positions;
        boxVertices = first == 0 ? 4 * limit : -1;
        boxAny = limit > 0;
        boxLowX = lowX;
        boxLowY = lowY;
        boxHighX = highX;
        boxHighY = highY;
        return n;
    }

    // Shifts a finished line and adds its extent, shifted alike, to the box.
    static void EndLine(Vector3[] positions, int first, int from, int to, float dx, ref float lineLow, ref float lineHigh,
                        ref float lowX, ref float highX, ref float probe)
    {
        ShiftLine(positions, first, from, to, dx);
        if (dx != 0f)
        {
            probe += dx;
            lineLow += dx;
            lineHigh += dx;
        }
        if (lineLow < lowX) lowX = lineLow;
        if (lineHigh > highX) highX = lineHigh;
        lineLow = float.PositiveInfinity;
        lineHigh = float.NegativeInfinity;
    }

    /// The box of the vertices of the last BuildGeometry, when it wrote exactly this array from
    /// slot 0 with no NaN coordinate: what a walk over all of them gives (z is 0 throughout).
    public static bool TakeBuiltBox(Vector3[] positions, out Vector3 low, out Vector3 high)
    {
        bool ok = !ReferenceEquals(boxPositions, null) && ReferenceEquals(boxPositions, positions) &&
                  boxVertices == positions.Length;
        boxPositions = null;
        if (!ok)
        {
            low = high = Vector3.zero;
            return false;
        }
        low = boxAny ? new Vector3(boxLowX, boxLowY, 0f) : Vector3.zero;
        high = boxAny ? new Vector3(boxHighX, boxHighY, 0f) : Vector3.zero;
        return true;
    }

    static void CollapseSlots(Vector3[] positions, Vector2[] uvs, Vector2[] gradientUvs, Color32[] colors, int first, int from, int limit,
                              bool gradients, bool packed)
    {
        Color32 clear = new Color32(0, 0, 0, 0);
        for (int slot = from; slot < limit; slot++)
        {
            int b = first + 4 * slot;
            for (int k = 0; k < 4; k++)
            {
                positions[b + k] = Vector3.zero;
                uvs[b + k] = Vector2.zero;
                if (gradients)
                    gradientUvs[b + k] = Vector2.zero;
                colors[b + k] = packed ? clear : k < 2 ? topColor : bottomColor;
            }
        }
    }

    /// Runs the command after a caret (text from start on) and answers how many characters it took.
    public static int ApplyStyleCommand(string text, int start)
    {
        if (start >= text.Length)
            return 0;
        char command = text[start];
        switch (command)
        {
            case 'c': return 1 + ApplyColorCommand(text, start + 1, false, false);
            case 'C': return 1 + ApplyColorCommand(text, start + 1, false, true);
            case 'g': return 1 + ApplyColorCommand(text, start + 1, true, false);
            case 'G': return 1 + ApplyColorCommand(text, start + 1, true, true);
        }
        if (command >= '0' && command <= '9')
        {
            gradientU = (command - '0') / (float)(gradientCount <= 0 ? 1 : gradientCount);
            return 1;
        }
        return 0;
    }

    /// Reads the colour digits of a ^c, ^C, ^g or ^G command from start and makes them the current colours
    /// (magenta when they are short or not hex); answers the number of digits the command takes either way.
    public static int ApplyColorCommand(string text, int start, bool twoColors, bool longForm)
    {
        int n = longForm ? 8 : 4;
        int total = twoColors ? 2 * n : n;
        bool ok = text.Length - start >= total;
        if (ok)
        {
            ok = ParseColor(text, start, longForm, out topColor);
            if (ok && twoColors)
                ok = ParseColor(text, start + n, longForm, out bottomColor);
            else if (ok)
                bottomColor = topColor;
        }
        if (!ok)
            topColor = bottomColor = ErrorColor;
        return total;
    }

    /// Reads an RGBA colour at start, 4 hex digits (each doubled: "f" is 255) or 8 in the long form; false,
    /// with a clear colour, when the digits are short or not hex.
    public static bool ParseColor(string text, int start, bool longForm, out Color32 color)
    {
        color = new Color32(0, 0, 0, 0);
        int need = longForm ? 8 : 4;
        if (start < 0 || text.Length - start < need)
            return false;
        int packedValue = 0;
        for (int k = 0; k < 4; k++)
        {
            int v;
            if (longForm)
            {
                int hi = HexValue(text[start + 2 * k]), lo = HexValue(text[start + 2 * k + 1]);
                if (hi < 0 || lo < 0)
                    return false;
                v = hi * 16 + lo;
            }
            else
            {
                v = HexValue(text[start + k]);
                if (v < 0)
                    return false;
                v *= 17;
            }
            packedValue = (packedValue << 8) | v;
        }
        color = new Color32((byte)(packedValue >> 24), (byte)(packedValue >> 16), (byte)(packedValue >> 8), (byte)packedValue);
        return true;
    }

    static int HexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    /// Writes two triangles for each glyph slot into indices from first on, numbering the vertices from
    /// firstVertex.
    public static void BuildIndices(int[] indices, int first, int firstVertex, Request r)
    {
        int limit = GlyphSlots(r.labelData.glyphLimit);
        for (int i = 0; i < limit; i++)
        {
            int o = first + 6 * i, v = firstVertex + 4 * i;
            indices[o + 0] = v + 0;
            indices[o + 1] = v + 1;
            indices[o + 2] = v + 3;
            indices[o + 3] = v + 2;
            indices[o + 4] = v + 0;
            indices[o + 5] = v + 3;
        }
    }
}
