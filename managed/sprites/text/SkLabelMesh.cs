using System.Text;
using QuarnEngine;

/// The stored settings of a label.
[System.Serializable]
public class SkLabelData
{
    /// The bitmap font (SkLabelMesh.GetFont).
    public SkBitmapFont font;
    /// The text (SkLabelMesh.GetText).
    public string text = "";
    /// 1 once the settings of older stored data were copied in.
    public int legacyMarker;
    /// The text colour (SkLabelMesh.GetColor).
    public Color color = Color.white;
    /// The gradient's bottom colour (SkLabelMesh.GetColor2).
    public Color color2 = Color.white;
    /// Whether the text is shaded from color to color2.
    public bool useGradient;
    /// Which of the font's gradients the text uses (SkLabelMesh.GetGradientIndex).
    public int gradientIndex;
    /// Where the text sits against its position (SkLabelMesh.GetAnchor); 6 is the bottom left.
    public int anchor = 6;
    /// The renderer's sorting order.
    public int sortingOrder;
    /// The scale of the text's geometry.
    public Vector3 scale = Vector3.one;
    /// Whether kerning pairs are applied.
    public bool kerning;
    /// The number of glyph slots (SkLabelMesh.GetGlyphLimit).
    public int glyphLimit = 16;
    /// Whether "^" commands style the text (SkLabelMesh.GetInlineStyling).
    public bool inlineStyling;
    /// Whether the text wraps at wrapWidth.
    public bool formatting;
    /// The wrapping width in the font's texels.
    public int wrapWidth;
    /// Extra space between characters.
    public float spacing;
    /// Extra space between lines.
    public float lineSpacing;
}

/// A text drawn from a bitmap font into a mesh of a fixed number of glyph slots. Setting a property
/// marks what changed and queues the label once in the commit queue, which rebuilds it later in the
/// frame (or when a caller flushes): geometry for text changes, colours alone for colour changes,
/// new arrays when the glyph limit changes. Awake builds, OnDestroy frees the mesh.
[RequiredComponent(typeof(MeshFilter), typeof(MeshRenderer))]
public class SkLabelMesh : MonoBehaviour, SkCollectionClient
{
    /// The bit of UpdateFlags for a changed text or layout: the glyphs' geometry is rebuilt.
    public const int TextChanged = 1;
    /// The bit of UpdateFlags for changed colours alone: only the vertex colours are recomputed.
    public const int ColorsChanged = 2;
    /// The bit of UpdateFlags for a changed glyph limit: the mesh is built anew with new arrays.
    public const int BuffersChanged = 4;

    [System.NonSerialized] SkBitmapFont fontVariant;
    [System.NonSerialized] string formattedText = "";

    /// Older stored data: the font; MigrateLegacy copies it, with the other legacy settings, into data once.
    public SkBitmapFont legacyFont;
    /// Older stored data: the text; MigrateLegacy copies it into data.
    public string legacyText = "";
    /// Older stored data: the text colour; MigrateLegacy copies it into data.
    public Color legacyColor = Color.white;
    /// Older stored data: the gradient's bottom colour; MigrateLegacy copies it into data.
    public Color legacyColor2 = Color.white;
    /// Older stored data: whether the text is shaded with a gradient; MigrateLegacy copies it into data.
    public bool legacyUseGradient;
    /// Older stored data: the font's gradient the text uses; MigrateLegacy copies it into data.
    public int legacyGradientIndex;
    /// Older stored data: the anchor (6, the bottom left, by default); MigrateLegacy copies it into data.
    public int legacyAnchor = 6;
    /// Older stored data: the text's scale; MigrateLegacy copies it into data.
    public Vector3 legacyScale = Vector3.one;
    /// Older stored data: whether kerning applies; MigrateLegacy copies it into data.
    public bool legacyKerning;
    /// Older stored data: the number of glyph slots; MigrateLegacy copies it into data.
    public int legacyGlyphLimit = 16;
    /// Older stored data: whether caret commands style the text; MigrateLegacy copies it into data.
    public bool legacyInlineStyling;
    /// Older stored data: whether the text wraps; MigrateLegacy copies it into data.
    public bool legacyFormatting;
    /// Older stored data: the wrap width in font texels; MigrateLegacy copies it into data.
    public int legacyWrapWidth;
    /// Older stored data: the extra space between characters; MigrateLegacy copies it into data.
    public float legacySpacing;
    /// Older stored data: the extra space between lines; MigrateLegacy copies it into data.
    public float legacyLineSpacing;

    /// The label's stored settings.
    public SkLabelData data = new SkLabelData();

    [System.NonSerialized] Vector3[] positions;
    [System.NonSerialized] Vector2[] uvs;
    [System.NonSerialized] Vector2[] gradientUvs;
    [System.NonSerialized] Color32[] colors;
    [System.NonSerialized] Color32[] geometryColors;
    [System.NonSerialized] int[] indices;
    [System.NonSerialized] Mesh mesh;
    [System.NonSerialized] MeshFilter meshFilter;
    [System.NonSerialized] Renderer cachedRenderer;
    [System.NonSerialized] int updateFlags = BuffersChanged;
    [System.NonSerialized] StringBuilder wrapBuilder;

    /// What changed since the last rebuild (TextChanged, ColorsChanged, BuffersChanged).
    public int UpdateFlags
    {
        get { return updateFlags; }
    }

    /// The label's own mesh.
    public Mesh GetMesh()
    {
        return mesh;
    }

    Renderer CachedRenderer
    {
        get
        {
            if (cachedRenderer == null)
                cachedRenderer = GetComponent<Renderer>();
            return cachedRenderer;
        }
    }

    MeshFilter CachedFilter
    {
        get
        {
            if (meshFilter == null)
                meshFilter = GetComponent<MeshFilter>();
            return meshFilter;
        }
    }

    /// Copies settings of older stored data into data, once.
    public void MigrateLegacy()
    {
        if (data.legacyMarker == 1)
            return;
        data.font = legacyFont;
        data.text = legacyText;
        data.color = legacyColor;
        data.color2 = legacyColor2;
        data.useGradient = legacyUseGradient;
        data.gradientIndex = legacyGradientIndex;
        data.anchor = legacyAnchor;
        data.scale = legacyScale;
        data.kerning = legacyKerning;
        data.glyphLimit = legacyGlyphLimit;
        data.inlineStyling = legacyInlineStyling;
        data.formatting = legacyFormatting;
        data.wrapWidth = legacyWrapWidth;
        data.spacing = legacySpacing;
        data.lineSpacing = legacyLineSpacing;
        data.legacyMarker = 1;
    }

    /// Marks what changed and queues the label for its rebuild later in the frame.
    public void MarkDirty(int bits)
    {
        int old = updateFlags;
        updateFlags = old | bits;
        if (old == 0)
            SkLabelCommitQueue.Enqueue(this);
    }

    /// The bitmap font the text is drawn with.
    public SkBitmapFont GetFont() { MigrateLegacy(); return data.font; }
    /// The text.
    public string GetText() { MigrateLegacy(); return data.text; }
    /// The text colour (the gradient's top colour).
    public Color GetColor() { MigrateLegacy(); return data.color; }
    /// The gradient's bottom colour.
    public Color GetColor2() { MigrateLegacy(); return data.color2; }
    /// Whether the text is shaded from color to color2.
    public bool GetUseGradient() { MigrateLegacy(); return data.useGradient; }
    /// Which of the font's gradients the text uses: an index into the gradients laid side by side in its gradient
    /// texture.
    public int GetGradientIndex() { MigrateLegacy(); return data.gradientIndex; }
    /// Where the text sits against its position: 0 to 8, row (top, middle, bottom) times 3 plus column (left, centre, right).
    public int GetAnchor() { MigrateLegacy(); return data.anchor; }
    /// The scale of the text's geometry.
    public Vector3 GetScale() { MigrateLegacy(); return data.scale; }
    /// Whether the font's kerning pairs are applied.
    public bool GetKerning() { MigrateLegacy(); return data.kerning; }
    /// The number of glyph slots of the mesh: characters beyond them are not drawn.
    public int GetGlyphLimit() { MigrateLegacy(); return data.glyphLimit; }
    /// Whether "^" commands in the text (^c, ^C, ^g, ^G and a digit) change its colours and gradient; "^^" is a "^".
    public bool GetInlineStyling() { MigrateLegacy(); return data.inlineStyling; }
    /// Whether the text is wrapped to the wrap width.
    public bool GetFormatting() { MigrateLegacy(); return data.formatting; }
    /// The width, in the font's texels, the text wraps at when formatting is on (0: no wrapping).
    public int GetWrapWidth() { MigrateLegacy(); return data.wrapWidth; }
    /// Extra space between characters.
    public float GetSpacing() { MigrateLegacy(); return data.spacing; }
    /// Extra space between lines.
    public float GetLineSpacing() { MigrateLegacy(); return data.lineSpacing; }

    /// Sets the font and its material; the label is rebuilt later in the frame.
    public void SetFont(SkBitmapFont value)
    {
        MigrateLegacy();
        data.font = value;
        MarkDirty(TextChanged);
        fontVariant = value != null ? value.GetVariant() : null;
        ApplyMaterial();
    }

    /// Sets what GetText gives; the label is rebuilt later in the frame.
    public void SetText(string value) { MigrateLegacy(); data.text = value ?? ""; MarkDirty(TextChanged); }
    /// Sets what GetColor gives; the label is rebuilt later in the frame.
    public void SetColor(Color value) { MigrateLegacy(); data.color = value; MarkDirty(ColorsChanged); }
    /// Sets what GetColor2 gives; the label is rebuilt later in the frame.
    public void SetColor2(Color value) { MigrateLegacy(); data.color2 = value; MarkDirty(ColorsChanged); }
    /// Sets what GetUseGradient gives; the label is rebuilt later in the frame.
    public void SetUseGradient(bool value) { MigrateLegacy(); data.useGradient = value; MarkDirty(ColorsChanged); }

    /// Sets what GetGradientIndex gives; the label is rebuilt later in the frame.
    public void SetGradientIndex(int value)
    {
        MigrateLegacy();
        int count = data.font != null ? Mathf.Max(1, data.font.gradientCount) : 1;
        data.gradientIndex = value % count;
        MarkDirty(TextChanged);
    }

    /// Sets what GetAnchor gives; the label is rebuilt later in the frame.
    public void SetAnchor(int value) { MigrateLegacy(); data.anchor = value; MarkDirty(TextChanged); }
    /// Sets what GetScale gives; the label is rebuilt later in the frame.
    public void SetScale(Vector3 value) { MigrateLegacy(); data.scale = value; MarkDirty(TextChanged); }
    /// Sets what GetKerning gives; the label is rebuilt later in the frame.
    public void SetKerning(bool value) { MigrateLegacy(); data.kerning = value; MarkDirty(TextChanged); }
    /// Sets what GetGlyphLimit gives; the label is rebuilt later in the frame.
    public void SetGlyphLimit(int value) { MigrateLegacy(); data.glyphLimit = value; MarkDirty(BuffersChanged); }
    /// Sets what GetInlineStyling gives; the label is rebuilt later in the frame.
    public void SetInlineStyling(bool value) { MigrateLegacy(); data.inlineStyling = value; MarkDirty(TextChanged); }

    /// Sets what GetFormatting gives; the label is rebuilt later in the frame.
    public void SetFormatting(bool value)
    {
        MigrateLegacy();
        if (data.formatting == value)
            return;
        data.formatting = value;
        MarkDirty(TextChanged);
    }

    /// Sets what GetWrapWidth gives; the label is rebuilt later in the frame.
    public void SetWrapWidth(int value)
    {
        MigrateLegacy();
        if (data.wrapWidth == value)
            return;
        data.wrapWidth = value;
        MarkDirty(TextChanged);
    }

    /// Sets what GetSpacing gives; the label is rebuilt later in the frame.
    public void SetSpacing(float value)
    {
        MigrateLegacy();
        if (data.spacing == value)
            return;
        data.spacing = value;
        MarkDirty(TextChanged);
    }

    /// Sets what GetLineSpacing gives; the label is rebuilt later in the frame.
    public void SetLineSpacing(float value)
    {
        MigrateLegacy();
        if (data.lineSpacing == value)
            return;
        data.lineSpacing = value;
        MarkDirty(TextChanged);
    }

    /// The renderer's sorting order.
    public int GetSortingOrder()
    {
        return CachedRenderer.sortingOrder;
    }

    /// Sets the renderer's sorting order.
    public void SetSortingOrder(int value)
    {
        Renderer target = CachedRenderer;
        if (target.sortingOrder == value)
            return;
        data.sortingOrder = value;
        target.sortingOrder = value;
    }

    /// The text as last laid out (wrapped when formatting is on).
    public string GetFormattedText()
    {
        return formattedText;
    }

    SkTextGeometry.Request MakeRequest(string text)
    {
        return SkTextGeometry.MakeRequest(data, fontVariant, text);
    }

    bool RefreshVariant()
    {
        fontVariant = data.font != null ? data.font.GetVariant() : null;
        return fontVariant != null;
    }

    /// The size the text would take in this label's font and settings; zero without a font.
    public Vector2 MeasureString(string text)
    {
        MigrateLegacy();
        if (!RefreshVariant())
            return Vector2.zero;
        return SkTextGeometry.MeasureString(text, MakeRequest(text));
    }

    /// The local bounds the text would take in this label; empty without a font.
    public Bounds EstimateBounds(string text)
    {
        MigrateLegacy();
        if (!RefreshVariant() || !fontVariant.PrepareGlyphs())
            return new Bounds(Vector3.zero, Vector3.zero);
        string formatted = FormatText(text);
        SkTextGeometry.Request r = MakeRequest(formatted);
        Vector2 size = SkTextGeometry.MeasureString(formatted, r);
        float x0 = SkTextGeometry.HorizontalOffset(size.x, r), y0 = SkTextGeometry.VerticalOffset(size.y, r);
        float lh = SkTextGeometry.LineHeight(r);
        return new Bounds(new Vector3(x0 + size.x / 2f, y0 + size.y / 2f + lh, 0f), new Vector3(size.x, -size.y, 0f));
    }

    /// The number of glyphs of the text (line breaks and styling commands not counted).
    public int CountGlyphs()
    {
        MigrateLegacy();
        RefreshVariant();
        if ((updateFlags & (TextChanged | BuffersChanged)) != 0)
            FormatOwnText();
        string text = formattedText;
        int count = 0;
        for (int i = 0; i < text.Length; i++)
        {
            char c = text[i];
            if (c == '\n')
                continue;
            if (data.inlineStyling && c == '^' && i + 1 < text.Length)
            {
                if (text[i + 1] != '^')
                {
                    i += SkTextGeometry.CommandLength(text[i + 1]);
                    continue;
                }
                i++;
            }
            count++;
        }
        return count;
    }

    /// The number of glyphs drawn: CountGlyphs up to the glyph slots.
    public int VisibleGlyphCount()
    {
        return Mathf.Min(SkTextGeometry.GlyphSlots(data.glyphLimit), CountGlyphs());
    }

    /// True when inline styling is on and the font has a gradient texture for it.
    public bool InlineStylingActive()
    {
        return data.inlineStyling && fontVariant != null && fontVariant.gradientTexture;
    }

    /// The text wrapped as this label would wrap it.
    public string FormatString(string text)
    {
        MigrateLegacy();
        if (!RefreshVariant() || !fontVariant.PrepareGlyphs())
            return text ?? "";
        return FormatText(text);
    }

    /// Lays out the label's own text again (wrapping it when formatting is on).
    public void FormatOwnText()
    {
        if (fontVariant == null || !fontVariant.PrepareGlyphs())
        {
            formattedText = data.text ?? "";
            return;
        }
        formattedText = FormatText(data.text);
    }

    // Word wrap at the wrap width (in font texels): a line breaks after its last space that fits,
    // or before the overflowing character of a word without one. Commands are copied unmeasured.
    string FormatText(string source)
    {
        source = source ?? "";
        if (!data.formatting || data.wrapWidth == 0 || fontVariant.texelSize == Vector2.zero)
            return source;
        float limit = fontVariant.texelSize.x * data.wrapWidth;
        float sx = data.scale.x;
        if (wrapBuilder == null)
            wrapBuilder = new StringBuilder(source.Length);
        StringBuilder target = wrapBuilder;
        target.Length = 0;
        float penX = 0f, widthAtBreak = 0f;
        int breakAt = 0, breakSource = 0;
        bool skipNext = false;
        for (int i = 0; i < source.Length; i++)
        {
            char c = source[i];
            if (skipNext)
            {
                skipNext = false;
                continue;
            }
            SkFontChar glyph = fontVariant.GlyphOf(c);
            if (data.inlineStyling && c == '^' && i + 1 < source.Length)
            {
                if (source[i + 1] != '^')
                {
                    int take = Mathf.Min(SkTextGeometry.CommandLength(source[i + 1]) + 1, source.Length - i);
                    target.Append(source, i, take);
                    i += take - 1;
                    continue;
                }
                target.Append('^');
                skipNext = true;
            }
            if (c == '\n')
            {
                penX = 0f;
                breakAt = target.Length;
                widthAtBreak = 0f;
                breakSource = i;
                target.Append(c);
                continue;
            }
            if (c == ' ')
            {
                penX += (glyph.advance + data.spacing) * sx;
                breakAt = target.Length;
                widthAtBreak = penX;
                breakSource = i;
                target.Append(c);
                continue;
            }
            if (limit >= penX + glyph.p1.x * sx)
            {
                penX += (glyph.advance + data.spacing) * sx;
                target.Append(c);
                continue;
            }
            if (widthAtBreak <= 0f)
            {
                target.Append('\n');
                target.Append(c);
                penX = (glyph.advance + data.spacing) * sx;
                continue;
            }
            // Back to the last space: the line ends there and the next one starts after it.
            target.Length = breakAt + 1;
            target.Append('\n');
            penX = 0f;
            widthAtBreak = 0f;
            i = breakSource;
        }
        return target.ToString();
    }

    void EnsureArrays(int vertexCount, int indexCount, bool withGradients)
    {
        positions = new Vector3[vertexCount];
        uvs = new Vector2[vertexCount];
        colors = new Color32[vertexCount];
        geometryColors = new Color32[vertexCount];
        gradientUvs = withGradients ? new Vector2[vertexCount] : null;
        indices = new int[indexCount];
    }

    void RecomputeColors()
    {
        Color32 c1 = data.color;
        Color32 c2 = data.useGradient ? (Color32)data.color2 : c1;
        bool premultiplied = fontVariant.premultiplied;
        for (int i = 0; i < colors.Length; i++)
        {
            Color32 b = (i & 3) < 2 ? c1 : c2;
            Color32 g = geometryColors[i];
            int a = b.a * g.a / 255;
            int r = b.r * g.r / 255, gr = b.g * g.g / 255, bl = b.b * g.b / 255;
            if (premultiplied)
            {
                r = r * a / 255;
                gr = gr * a / 255;
                bl = bl * a / 255;
            }
            colors[i] = new Color32((byte)r, (byte)gr, (byte)bl, (byte)a);
        }
    }

    // The box of the positions (what the mesh's own recalculation gives), moved for the sorting
    // order, set in one call.
    void SendBounds()
    {
        Vector3 low, high;
        if (SkTextGeometry.TakeBuiltBox(positions, out low, out high))
        {
            // The same box, centre and shift as below, component by component: each step rounds
            // to a float as the vector operations and the bounds' own size and extents do.
            float cx = (float)((float)(low.x + high.x) * 0.5f), cy = (float)((float)(low.y + high.y) * 0.5f);
            float sx = (float)((float)((float)(high.x - low.x) * 0.5f) * 2f);
            float sy = (float)((float)((float)(high.y - low.y) * 0.5f) * 2f);
            float sz = (float)((float)((float)(high.z - low.z) * 0.5f) * 2f);
            mesh.bounds = new Bounds(new Vector3(cx, cy, -(data.sortingOrder * 0.01f)), new Vector3(sx, sy, sz));
            return;
        }
        // Component by component, without copying the vertices.
        Vector3[] p = positions;
        float lowX = 0f, lowY = 0f, lowZ = 0f;
        if (p.Length > 0)
        {
            lowX = p[0].x;
            lowY = p[0].y;
            lowZ = p[0].z;
        }
        float highX = lowX, highY = lowY, highZ = lowZ;
        for (int i = 1; i < p.Length; i++)
        {
            float x = p[i].x, y = p[i].y, z = p[i].z;
            if (x < lowX) lowX = x;
            if (y < lowY) lowY = y;
            if (z < lowZ) lowZ = z;
            if (x > highX) highX = x;
            if (y > highY) highY = y;
            if (z > highZ) highZ = z;
        }
        low = new Vector3(lowX, lowY, lowZ);
        high = new Vector3(highX, highY, highZ);
        Bounds box = new Bounds((low + high) * 0.5f, high - low);
        mesh.bounds = SkBaseSprite.LayerShiftedBounds(box, data.sortingOrder);
    }

    /// Builds the label's mesh from its settings now.
    public void Build()
    {
        if (fontVariant == null || ((updateFlags & BuffersChanged) == 0 && !ReferenceEquals(mesh, null)))
            return;
        fontVariant.PrepareGlyphs();
        FormatOwnText();
        SkTextGeometry.Request r = MakeRequest(formattedText);
        int vertexCount, indexCount;
        SkTextGeometry.CountBuffers(r, out vertexCount, out indexCount);
        EnsureArrays(vertexCount, indexCount, fontVariant.gradientTexture);
        SkTextGeometry.BuildGeometry(positions, uvs, gradientUvs, geometryColors, 0, r);
        if (fontVariant.packed)
            colors = geometryColors;
        else
            RecomputeColors();
        SkTextGeometry.BuildIndices(indices, 0, 0, r);
        if (ReferenceEquals(mesh, null))
        {
            mesh = new Mesh();
            mesh.hideFlags = (HideFlags)4;
            CachedFilter.sharedMesh = mesh;
        }
        else
        {
            mesh.Clear();
        }
        mesh.vertices = positions;
        mesh.uv = uvs;
        if (gradientUvs != null)
            mesh.uv1 = gradientUvs;
        mesh.triangles = indices;
        mesh.colors32 = colors;
        SendBounds();
        updateFlags = 0;
    }

    /// Rebuilds what the marks say changed, now, and clears them.
    public void ApplyPending()
    {
        MigrateLegacy();
        if (!RefreshVariant())
            return;
        fontVariant.PrepareGlyphs();
        // The label's own mesh goes only with the label (ReleaseMesh forgets it).
        if ((updateFlags & BuffersChanged) != 0 || ReferenceEquals(mesh, null) || positions == null)
        {
            updateFlags |= BuffersChanged;
            Build();
            return;
        }
        if ((updateFlags & TextChanged) != 0)
        {
            FormatOwnText();
            SkTextGeometry.Request r = MakeRequest(formattedText);
            SkTextGeometry.BuildGeometry(positions, uvs, gradientUvs, geometryColors, 0, r);
            mesh.vertices = positions;
            mesh.uv = uvs;
            if (gradientUvs != null)
                mesh.uv1 = gradientUvs;
            if (fontVariant.packed)
            {
                colors = geometryColors;
                mesh.colors32 = colors;
            }
            if (data.inlineStyling)
                updateFlags |= ColorsChanged;
            SendBounds();
        }
        if (!fontVariant.packed && (updateFlags & ColorsChanged) != 0)
        {
            RecomputeColors();
            mesh.colors32 = colors;
        }
        updateFlags = 0;
    }

    /// Rebuilds the label now, with new vertex arrays when reallocate.
    public void Rebuild(bool reallocate)
    {
        if (reallocate)
            updateFlags |= BuffersChanged;
        Build();
    }

    /// Commits every queued label now (SkLabelCommitQueue.FlushAll), this one among them.
    public void FlushPendingCommits()
    {
        SkLabelCommitQueue.FlushAll();
    }

    /// Puts the font variant's material instance on the renderer when it is not there yet; does nothing while
    /// the label has no font variant.
    public void ApplyMaterial()
    {
        if (fontVariant == null)
            return;
        Renderer target = CachedRenderer;
        if (target != null && !ReferenceEquals(target.sharedMaterial, fontVariant.materialInstance))
            target.material = fontVariant.materialInstance;
    }

    /// True when the label's font draws from that sprite collection, or has no packing collection, or the label
    /// has no font.
    public bool DrawsFromCatalog(SkSpriteCatalog catalog)
    {
        return data.font == null || data.font.packingCollection == null || data.font.packingCollection == catalog;
    }

    /// Takes the font's variant and material again and rebuilds the whole mesh, with new arrays, now.
    public void RebuildNow()
    {
        if (data.font != null)
        {
            fontVariant = data.font.GetVariant();
            ApplyMaterial();
        }
        Rebuild(true);
    }

    void Awake()
    {
        Wake();
    }

    /// What Awake does: copies older settings in, then with a font takes its variant and builds the mesh and
    /// material; the marks are cleared.
    public void Wake()
    {
        MigrateLegacy();
        if (data.font != null)
            fontVariant = data.font.GetVariant();
        updateFlags = BuffersChanged;
        if (data.font != null)
        {
            Build();
            ApplyMaterial();
        }
        updateFlags = 0;
    }

    void OnDestroy()
    {
        ReleaseMesh();
    }

    /// Destroys the label's mesh and empties its mesh filter; OnDestroy does it.
    public void ReleaseMesh()
    {
        MeshFilter filter = CachedFilter;
        if (filter == null)
            return;
        if (filter.sharedMesh != null)
            Object.DestroyImmediate(filter.sharedMesh, true);
        filter.sharedMesh = null;
        mesh = null;
    }

    /// Sets the scale from the camera that draws the label: the kit camera of its layer (its world units per
    /// pixel at the label's depth, times the font's pixelScaleA and pixelScaleB), else the main camera (its
    /// orthographic size, or half its view height at that depth, times pixelScaleA); each axis keeps its sign.
    public void FitToPixels()
    {
        MigrateLegacy();
        RefreshVariant();
        float a = fontVariant != null ? fontVariant.pixelScaleA : 1f, b = fontVariant != null ? fontVariant.pixelScaleB : 1f;
        float s = 1f;
        SkOrthoCamera kit = SkOrthoCamera.FindForLayer(gameObject.layer);
        if (kit != null)
        {
            if (fontVariant != null && fontVariant.dataVersion < 1)
                Debug.LogError("Label \"" + name + "\": its font is too old for pixel fitting: rebuild the font", this);
            float d = transform.position.z - kit.transform.position.z;
            s = kit.UnitsPerPixelAt(d) * a * b;
        }
        else if (Camera.main != null)
        {
            Camera main = Camera.main;
            if (main.orthographic)
            {
                s = main.orthographicSize;
            }
            else
            {
                float d = transform.position.z - main.transform.position.z;
                s = Mathf.Abs(SkPixelScaleCamera.ViewHalfHeightAt(main.fieldOfView, d));
            }
            s *= a;
        }
        Vector3 k = data.scale;
        SetScale(new Vector3(SignOf(k.x) * s, SignOf(k.y) * s, SignOf(k.z) * s));
    }

    static float SignOf(float value)
    {
        return value < 0f ? -1f : 1f;
    }
}
