using QuarnEngine;

/// The widget that draws one named sprite of an atlas: it resolves the record by name, keeps its
/// rectangles in texture coordinates, takes its material from the atlas and builds plain,
/// nine-slice, repeated or partial geometry.
public partial class UIAtlasSprite : UIWidget
{
    public enum SpriteKind { Plain = 0, NineSlice = 1, Repeat = 2, Partial = 3 }
    public enum FillShape { Across = 0, Upward = 1, QuarterSweep = 2, HalfSweep = 3, FullSweep = 4 }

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

    public bool DrawCentre
    {
        get { return drawCentre; }
        set { if (drawCentre != value) { drawCentre = value; MarkChanged(); } }
    }

    public FillShape Shape
    {
        get { return fillShape; }
        set { if (fillShape != value) { fillShape = value; ForceDirty(); } }
    }

    public bool FillReversed
    {
        get { return fillReversed; }
        set { if (fillReversed != value) { fillReversed = value; ForceDirty(); } }
    }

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

    public bool IsValid { get { return GetSpriteRecord() != null; } }
    public Rect InnerUV { get { RefreshUVs(false); return innerUV; } }
    public Rect OuterUV { get { RefreshUVs(false); return outerUV; } }
    public string SpriteName { get { return nameInAtlas; } }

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

    public override bool SnapAfterResize() { return Kind == SpriteKind.NineSlice; }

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

    public override Vector4 MarginFraction()
    {
        if (Kind == SpriteKind.Plain && IsValid)
            return new Vector4(boundRecord.leftPad, boundRecord.topPad, boundRecord.rightPad, boundRecord.bottomPad);
        return base.MarginFraction();
    }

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

    protected override void OnWidgetStart()
    {
        if (spriteAtlas != null)
            RefreshUVs(true);
    }
}

/// A nine-slice sprite whatever kind is set.
public class UIFramedSprite : UIAtlasSprite
{
    public override SpriteKind Kind { get { return SpriteKind.NineSlice; } set { base.Kind = value; } }
}

/// A repeated sprite whatever kind is set.
public class UIPatternSprite : UIFramedSprite
{
    public override SpriteKind Kind { get { return SpriteKind.Repeat; } set { base.Kind = value; } }
}

/// A partially filled sprite whatever kind is set.
public class UIProgressSprite : UIAtlasSprite
{
    public override SpriteKind Kind { get { return SpriteKind.Partial; } set { base.Kind = value; } }
}
