using QuarnEngine;

/// The widget that draws one named sprite of an atlas: it resolves the record by name, keeps its
/// rectangles in texture coordinates, takes its material from the atlas and builds plain,
/// nine-slice, repeated or partial geometry.
public partial class UIAtlasSprite : UIWidget
{
    /// How the sprite's geometry is built.
    public enum SpriteKind
    {
        /// One quad stretched over the widget.
        Plain = 0,
        /// Three by three quads: the borders keep their size and the inner rectangle stretches.
        NineSlice = 1,
        /// The inner rectangle tiled over the widget at its own size, the last tiles cut.
        Repeat = 2,
        /// Part of the sprite, by FillFraction and Shape.
        Partial = 3,
    }

    /// The shape of a partial sprite's fill.
    public enum FillShape
    {
        /// A bar along x: from the left, or from the right when reversed.
        Across = 0,
        /// A bar along y: from the bottom, or from the top when reversed.
        Upward = 1,
        /// A sweep of up to a quarter turn about a corner.
        QuarterSweep = 2,
        /// A sweep of up to a half turn about the middle of an edge.
        HalfSweep = 3,
        /// A sweep of up to a whole turn about the centre, the default.
        FullSweep = 4,
    }

    UISpriteAtlas spriteAtlas;
    string nameInAtlas;
    UISpriteRecord boundRecord;
    bool drawCentre = true;
    SpriteKind kind = SpriteKind.Plain;
    FillShape fillShape = FillShape.FullSweep;
    float fillFraction = 1f;
    bool fillReversed;
    Rect innerRect;
    Rect innerUV;
    Rect outerRect;
    Rect outerUV;
    Vector3 lastScale = Vector3.one;
    bool recordBound;

    /// How the geometry is built: plain, nine-slice, repeat or partial; Plain by default.
    public virtual SpriteKind Kind
    {
        get { return kind; }
        set
        {
            if (kind != value)
            {
                kind = value;
                MarkChanged();
            }
        }
    }

    /// Whether a nine-slice sprite draws its middle quad; true by default.
    public bool DrawCentre
    {
        get { return drawCentre; }
        set { if (drawCentre != value) { drawCentre = value; MarkChanged(); } }
    }

    /// The shape a partial sprite fills: a bar or a sweep; FullSweep by default.
    public FillShape Shape
    {
        get { return fillShape; }
        set { if (fillShape != value) { fillShape = value; ForceDirty(); } }
    }

    /// When set, a partial sprite fills from the other end or turns the other way.
    public bool FillReversed
    {
        get { return fillReversed; }
        set { if (fillReversed != value) { fillReversed = value; ForceDirty(); } }
    }

    /// How much of a partial sprite is drawn, kept in 0..1; 1 by default.
    public float FillFraction
    {
        get { return fillFraction; }
        set
        {
            float v = Mathf.Clamp01(value);
            if (fillFraction != v)
            {
                fillFraction = v;
                ForceDirty();
            }
        }
    }

    /// True when the sprite finds its record in its atlas.
    public bool IsValid { get { return GetSpriteRecord() != null; } }
    /// The record's inner rectangle in texture coordinates.
    public Rect InnerUV { get { RefreshUVs(false); return innerUV; } }
    /// The record's whole rectangle in texture coordinates.
    public Rect OuterUV { get { RefreshUVs(false); return outerUV; } }
    /// The name of the sprite drawn; set it with SetSpriteName.
    public string SpriteName { get { return nameInAtlas; } }

    /// The atlas the sprite comes from; setting it takes the atlas's material and binds the record
    /// of the same name, or the atlas's first record when the sprite has no name.
    public UISpriteAtlas SpriteAtlas
    {
        get { return spriteAtlas; }
        set
        {
            if (spriteAtlas == value)
                return;
            spriteAtlas = value;
            recordBound = false;
            boundRecord = null;
            base.Material = value != null ? value.AtlasMaterial : null;
            if (string.IsNullOrEmpty(nameInAtlas) && value != null && value.SpriteRecords.Count > 0)
            {
                BindSpriteRecord(value.SpriteRecords[0]);
            }
            if (!string.IsNullOrEmpty(nameInAtlas))
            {
                string name = nameInAtlas;
                nameInAtlas = "";
                SetSpriteName(name);
                ForceDirty();
                RefreshUVs(true);
            }
        }
    }

    /// Draws the atlas's sprite of this name from the next build (an empty name clears it); a name
    /// the atlas lacks leaves the sprite invalid.
    public void SetSpriteName(string name)
    {
        if (string.IsNullOrEmpty(name))
        {
            if (string.IsNullOrEmpty(nameInAtlas))
                return;
            nameInAtlas = "";
            boundRecord = null;
            ForceDirty();
            recordBound = false;
            return;
        }
        if (string.Equals(name, nameInAtlas, System.StringComparison.Ordinal))
            return;
        nameInAtlas = name;
        boundRecord = null;
        ForceDirty();
        recordBound = false;
        if (IsValid)
            RefreshUVs(true);
    }

    /// The record drawn, looked up by name (or the atlas's first record when the sprite has no
    /// name); null without an atlas or a record of the name.
    public UISpriteRecord GetSpriteRecord()
    {
        if (!recordBound)
            boundRecord = null;
        if (boundRecord != null)
            return boundRecord;
        if (spriteAtlas == null)
            return null;
        if (!string.IsNullOrEmpty(nameInAtlas))
        {
            UISpriteRecord found = spriteAtlas.FindSprite(nameInAtlas);
            if (found == null)
                return null;
            BindSpriteRecord(found);
        }
        else if (spriteAtlas.SpriteRecords.Count > 0)
        {
            BindSpriteRecord(spriteAtlas.SpriteRecords[0]);
            nameInAtlas = boundRecord.recordName;
        }
        else
        {
            return null;
        }
        UISpriteRecord bound = boundRecord;
        base.Material = spriteAtlas.AtlasMaterial;
        RefreshUVs(true);
        return bound;
    }

    /// Binds the record (its name becomes the sprite's) and marks the geometry for a refill; null
    /// unbinds it.
    public void BindSpriteRecord(UISpriteRecord record)
    {
        ForceDirty();
        recordBound = true;
        if (record != null)
        {
            boundRecord = record;
            nameInAtlas = record.recordName;
        }
        else
        {
            if (boundRecord == null)
                nameInAtlas = "";
            boundRecord = null;
        }
    }

    /// With force, takes the record's rectangles into texture coordinates; a nine-slice or repeat
    /// sprite also marks itself changed when its scale changed.
    public virtual void RefreshUVs(bool force)
    {
        SpriteKind k = Kind;
        if (k == SpriteKind.NineSlice || k == SpriteKind.Repeat)
        {
            Vector3 scale = GetCachedTransform().localScale;
            if (scale != lastScale)
            {
                lastScale = scale;
                ForceDirty();
            }
        }
        if (!force || !IsValid)
            return;
        Texture tex = MainTexture;
        if (tex == null)
            return;
        UISpriteRecord r = boundRecord;
        innerRect = r.innerArea;
        outerRect = r.outerArea;
        innerUV = innerRect;
        outerUV = outerRect;
        if (spriteAtlas.RectUnits == AtlasRectUnits.PixelUnits)
        {
            outerUV = UIKitMath.PixelRectToUV(outerUV, tex.width, tex.height);
            innerUV = UIKitMath.PixelRectToUV(innerUV, tex.width, tex.height);
        }
    }

    /// True for a nine-slice sprite.
    public override bool SnapAfterResize() { return Kind == SpriteKind.NineSlice; }

    /// A nine-slice sprite's border widths (left, top, right, bottom) in UI units, its pixel sizes
    /// times the atlas's pixel scale; zero for other kinds.
    public override Vector4 EdgeInsets()
    {
        if (Kind != SpriteKind.NineSlice || !IsValid)
            return Vector4.zero;
        Rect outer = boundRecord.outerArea, inner = boundRecord.innerArea;
        Texture tex = MainTexture;
        if (spriteAtlas.RectUnits == AtlasRectUnits.UVUnits && tex != null)
        {
            outer = UIKitMath.UVRectToPixels(outer, tex.width, tex.height, true);
            inner = UIKitMath.UVRectToPixels(inner, tex.width, tex.height, true);
        }
        return new Vector4(inner.xMin - outer.xMin, inner.yMin - outer.yMin, outer.xMax - inner.xMax, outer.yMax - inner.yMax)
             * spriteAtlas.PixelScale;
    }

    /// A plain sprite's record pads (left, top, right, bottom) as fractions of its size; zero for
    /// other kinds.
    public override Vector4 MarginFraction()
    {
        if (Kind == SpriteKind.Plain && IsValid)
            return new Vector4(boundRecord.leftPad, boundRecord.topPad, boundRecord.rightPad, boundRecord.bottomPad);
        return base.MarginFraction();
    }

    /// The atlas's material (taken from the atlas when none is assigned); setting it assigns
    /// another.
    public override Material Material
    {
        get
        {
            Material assigned = base.Material;
            if (assigned != null)
                return assigned;
            Material m = spriteAtlas != null ? spriteAtlas.AtlasMaterial : null;
            boundRecord = null;
            base.Material = m;
            if (m != null)
                RefreshUVs(true);
            return m;
        }
        set { base.Material = value; }
    }

    /// Snaps to whole pixels: a nine-slice or repeat sprite rounds its position and scale (a
    /// nine-slice one to even sizes); any other takes the pixel size of its record times the pixel
    /// scale.
    public override void SnapToPixels()
    {
        if (!IsValid)
            return;
        RefreshUVs(false);
        Transform t = GetCachedTransform();
        Vector3 pos = t.localPosition, scale = t.localScale;
        SpriteKind k = Kind;
        if (k == SpriteKind.NineSlice || k == SpriteKind.Repeat)
        {
            t.localPosition = new Vector3(Mathf.RoundToInt(pos.x), Mathf.RoundToInt(pos.y), Mathf.RoundToInt(pos.z));
            if (k == SpriteKind.NineSlice)
                t.localScale = new Vector3(2 * Mathf.RoundToInt(scale.x * 0.5f), 2 * Mathf.RoundToInt(scale.y * 0.5f), 1f);
            else
                t.localScale = new Vector3(Mathf.RoundToInt(scale.x), Mathf.RoundToInt(scale.y), 1f);
            return;
        }
        Texture tex = MainTexture;
        if (tex != null)
        {
            Rect px = UIKitMath.UVRectToPixels(OuterUV, tex.width, tex.height, true);
            float s = spriteAtlas.PixelScale;
            scale = new Vector3(Mathf.RoundToInt(px.width * s) * Mathf.Sign(scale.x), Mathf.RoundToInt(px.height * s) * Mathf.Sign(scale.y), 1f);
            t.localScale = scale;
        }
        UISpriteRecord r = boundRecord;
        int w = Mathf.RoundToInt(Mathf.Abs(scale.x) * (1f + r.leftPad + r.rightPad));
        int h = Mathf.RoundToInt(Mathf.Abs(scale.y) * (1f + r.topPad + r.bottomPad));
        pos.x = Mathf.CeilToInt(pos.x * 4f) >> 2;
        pos.y = Mathf.CeilToInt(pos.y * 4f) >> 2;
        pos.z = Mathf.RoundToInt(pos.z);
        int p = Pivot;
        if (w % 2 == 1 && (p == UIPivot.Top || p == UIPivot.Center || p == UIPivot.Bottom))
            pos.x += 0.5f;
        if (h % 2 == 1 && (p == UIPivot.Left || p == UIPivot.Center || p == UIPivot.Right))
            pos.y += 0.5f;
        t.localPosition = pos;
    }

    /// Rebinds the record and takes its rectangles again when the sprite changed; true then.
    public override bool RefreshContent()
    {
        if (IsDirty || !recordBound)
        {
            recordBound = true;
            boundRecord = null;
            ForceDirty();
            RefreshUVs(true);
            return true;
        }
        RefreshUVs(false);
        return false;
    }

    /// Takes the record's rectangles when the sprite has an atlas.
    protected override void OnWidgetStart()
    {
        if (spriteAtlas != null)
            RefreshUVs(true);
    }
}

/// A nine-slice sprite whatever kind is set.
public class UIFramedSprite : UIAtlasSprite
{
    /// Always NineSlice; a kind set is stored but never read.
    public override SpriteKind Kind { get { return SpriteKind.NineSlice; } set { base.Kind = value; } }
}

/// A repeated sprite whatever kind is set.
public class UIPatternSprite : UIFramedSprite
{
    /// Always Repeat; a kind set is stored but never read.
    public override SpriteKind Kind { get { return SpriteKind.Repeat; } set { base.Kind = value; } }
}

/// A partially filled sprite whatever kind is set.
public class UIProgressSprite : UIAtlasSprite
{
    /// Always Partial; a kind set is stored but never read.
    public override SpriteKind Kind { get { return SpriteKind.Partial; } set { base.Kind = value; } }
}
