using System.Collections.Generic;
using QuarnEngine;

public enum LineAlignment
{
    Left = 0,
    Center = 1,
    Right = 2,
}

public enum SequenceSpriteStyle
{
    Off = 0,
    WhiteKeepAlpha = 1,
    Tinted = 2,
}

/// The font a text is drawn with. Its glyphs come from a bitmap glyph table with its own material,
/// from a glyph table whose texture is one sprite of an atlas, or from an engine font asked for
/// characters at a size and style. A font with a substitute forwards nearly everything to it, so a
/// whole interface switches font through one reference. Measuring, wrapping and printing live in
/// UITextFontLayout.cs.
public partial class UITextFont : MonoBehaviour
{
    public Material material;
    public BMGlyphTable glyphTable = new BMGlyphTable();
    public UISpriteAtlas atlas;
    public UITextFont substitute;
    public List<BMSequenceSprite> sequenceSprites = new List<BMSequenceSprite>();
    public Font engineFont;
    [System.NonSerialized] public UISpriteRecord cachedSprite;
    [System.NonSerialized] public List<Color> colourStack = new List<Color>();
    public Rect textureRect = new Rect(0f, 0f, 1f, 1f);
    public int spacingX;
    public int spacingY;
    public float pixelScale = 1f;
    public int engineFontSize = 16;
    public int engineFontStyle;
    public float engineBaseline;
    [System.NonSerialized] public int premultipliedState = -1;
    [System.NonSerialized] public bool spriteLookedUp;

    // Receives the engine's glyph information while measuring and printing, without allocating.
    static CharacterInfo scratchInfo;
    // The texture-rebuilt callback, made once so that character requests allocate nothing.
    Font.FontTextureRebuildCallback rebuiltCallback;

    // Longest substitute chain followed. Chains that loop are refused when set; data read from
    // elsewhere could still hold one, and this bound keeps forwarding finite.
    const int MaxSubstituteChain = 32;

    /// The font that finally answers: the end of the substitute chain.
    public UITextFont Target
    {
        get
        {
            UITextFont f = this;
            for (int i = 0; i < MaxSubstituteChain && f.substitute != null; ++i)
                f = f.substitute;
            return f;
        }
    }

    public BMGlyphTable GlyphTable { get { return Target.glyphTable; } }

    public int TextureWidth
    {
        get
        {
            BMGlyphTable t = Target.glyphTable;
            return t != null ? t.textureWidth : 1;
        }
    }

    public int TextureHeight
    {
        get
        {
            BMGlyphTable t = Target.glyphTable;
            return t != null ? t.textureHeight : 1;
        }
    }

    public bool HasSequenceSprites
    {
        get
        {
            List<BMSequenceSprite> l = Target.sequenceSprites;
            return l != null && l.Count > 0;
        }
    }

    public List<BMSequenceSprite> SequenceSprites { get { return Target.sequenceSprites; } }

    public UISpriteAtlas Atlas
    {
        get { return Target.atlas; }
        set
        {
            UITextFont t = Target;
            if (t.atlas == value)
                return;
            if (value == null)
            {
                if (t.atlas != null)
                    t.material = t.atlas.AtlasMaterial;
                if (t.GlyphSprite != null)
                    t.textureRect = t.TextureRect;
            }
            t.premultipliedState = -1;
            t.atlas = value;
            t.NotifyChanged();
        }
    }

    public Material Material
    {
        get
        {
            UITextFont t = Target;
            if (t.atlas != null)
                return t.atlas.AtlasMaterial;
            if (t.material != null)
            {
                if (t.engineFont != null)
                {
                    Material fm = t.engineFont.material;
                    if (fm != null && fm != t.material)
                        t.material.mainTexture = fm.mainTexture;
                }
                return t.material;
            }
            if (t.engineFont != null)
                return t.engineFont.material;
            return null;
        }
        set
        {
            UITextFont t = Target;
            if (t.material == value)
                return;
            t.premultipliedState = -1;
            t.material = value;
            t.NotifyChanged();
        }
    }

    public float PixelScale
    {
        get
        {
            UITextFont t = Target;
            return t.atlas != null ? t.atlas.PixelScale : t.pixelScale;
        }
        set
        {
            UITextFont t = Target;
            if (t.atlas != null)
            {
                t.atlas.PixelScale = value;
                return;
            }
            float v = Mathf.Clamp(value, 0.25f, 4f);
            if (v != t.pixelScale)
            {
                t.pixelScale = v;
                t.NotifyChanged();
            }
        }
    }

    public bool UsesPremultipliedAlpha
    {
        get
        {
            UITextFont t = Target;
            if (t.atlas != null)
                return t.atlas.UsesPremultipliedAlpha;
            if (t.premultipliedState == -1)
            {
                Material m = t.Material;
                t.premultipliedState = m != null && m.shader != null && m.shader.name.Contains(UIKitNames.PremultipliedMarker) ? 1 : 0;
            }
            return t.premultipliedState == 1;
        }
    }

    public Texture2D Texture
    {
        get
        {
            Material m = Target.Material;
            return m != null ? m.mainTexture as Texture2D : null;
        }
    }

    public Rect TextureRect
    {
        get
        {
            UITextFont t = Target;
            if (t.atlas != null && t.cachedSprite == null)
            {
                UISpriteRecord sprite = t.GlyphSprite;
                Texture tex = t.atlas.AtlasTexture;
                if (sprite != null && tex != null)
                {
                    Rect r = sprite.outerArea;
                    if (t.atlas.RectUnits == AtlasRectUnits.PixelUnits)
                        r = UIKitMath.PixelRectToUV(r, tex.width, tex.height);
                    if (sprite.HasEmptyEdges)
                    {
                        float xMin = r.x - sprite.leftPad * r.width;
                        float yMin = r.y - sprite.bottomPad * r.height;
                        float xMax = r.x + r.width + sprite.rightPad * r.width;
                        float yMax = r.y + r.height + sprite.topPad * r.height;
                        r = Rect.MinMaxRect(xMin, yMin, xMax, yMax);
                    }
                    t.textureRect = r;
                    t.FitGlyphsToSprite();
                }
            }
            return t.textureRect;
        }
        set
        {
            UITextFont t = Target;
            if (t.GlyphSprite == null && t.textureRect != value)
            {
                t.textureRect = value;
                t.NotifyChanged();
            }
        }
    }

    public string GlyphSpriteName
    {
        get
        {
            BMGlyphTable g = Target.glyphTable;
            return g != null ? g.glyphSpriteName : null;
        }
        set
        {
            UITextFont t = Target;
            if (t.glyphTable == null)
                t.glyphTable = new BMGlyphTable();
            if (!string.Equals(t.glyphTable.glyphSpriteName, value, System.StringComparison.Ordinal))
            {
                t.glyphTable.glyphSpriteName = value;
                t.NotifyChanged();
            }
        }
    }

    public int SpacingX
    {
        get { return Target.spacingX; }
        set { UITextFont t = Target; t.Change(ref t.spacingX, value); }
    }

    public int SpacingY
    {
        get { return Target.spacingY; }
        set { UITextFont t = Target; t.Change(ref t.spacingY, value); }
    }

    public int FontSize
    {
        get
        {
            UITextFont t = Target;
            if (t.engineFont != null)
                return t.engineFontSize;
            return t.glyphTable != null ? t.glyphTable.fontSize : 0;
        }
    }

    public UISpriteRecord GlyphSprite
    {
        get
        {
            UITextFont t = Target;
            if (!t.spriteLookedUp)
                t.cachedSprite = null;
            if (t.cachedSprite == null)
            {
                if (t.atlas != null && t.glyphTable != null && !string.IsNullOrEmpty(t.glyphTable.glyphSpriteName))
                {
                    t.cachedSprite = t.atlas.FindSprite(t.glyphTable.glyphSpriteName);
                    if (t.cachedSprite == null)
                        t.cachedSprite = t.atlas.FindSprite(t.name);
                    t.spriteLookedUp = true;
                    if (t.cachedSprite == null)
                        t.glyphTable.glyphSpriteName = null;
                }
                t.InvalidateSequenceSprites();
            }
            return t.cachedSprite;
        }
    }

    public UITextFont Substitute
    {
        get { return substitute; }
        set
        {
            UITextFont rep = value == this ? null : value;
            if (rep == substitute)
                return;
            if (rep != null && rep.substitute == this)
                rep.substitute = null;
            // A longer chain that comes back here would forward for ever.
            if (rep != null && rep.DependsOn(this))
            {
                Debug.LogWarning(UIKitNames.SubstituteLoopWarning, this);
                return;
            }
            if (substitute != null)
                NotifyChanged();
            substitute = rep;
            NotifyChanged();
        }
    }

    public Font EngineFont
    {
        get { return Target.engineFont; }
        set
        {
            UITextFont t = Target;
            if (t.engineFont == value)
                return;
            if (t.engineFont != null)
                t.Material = null;
            t.engineFont = value;
            t.NotifyChanged();
        }
    }

    public int EngineFontSize
    {
        get { return Target.engineFontSize; }
        set { UITextFont t = Target; t.Change(ref t.engineFontSize, Mathf.Clamp(value, 4, 128)); }
    }

    public int EngineFontStyle
    {
        get { return Target.engineFontStyle; }
        set { UITextFont t = Target; t.Change(ref t.engineFontStyle, value); }
    }

    public Texture EngineFontTexture
    {
        get
        {
            UITextFont t = Target;
            if (t.engineFont == null)
                return null;
            Material m = t.engineFont.material;
            return m != null ? m.mainTexture : null;
        }
    }

    /// Not forwarded: callers ask the font that answers.
    public bool IsUsable { get { return engineFont != null || (glyphTable != null && glyphTable.IsUsable); } }
    public bool UsesEngineFont { get { return engineFont != null; } }

    // Stores a changed setting of this font and tells its users.
    void Change(ref int field, int value)
    {
        if (field == value)
            return;
        field = value;
        NotifyChanged();
    }

    public void NotifyChanged()
    {
        NotifyChanged(0);
    }

    void NotifyChanged(int depth)
    {
        if (substitute != null && depth < MaxSubstituteChain)
            substitute.NotifyChanged(depth + 1);
        UpdateEngineBaseline();
        cachedSprite = null;
        foreach (Object o in Object.FindObjectsOfType(typeof(UITextLabel)))
        {
            UITextLabel label = o as UITextLabel;
            if (label == null || !label.enabled || !UIKitHelpers.IsActive(label.gameObject))
                continue;
            UITextFont f = label.Font;
            if (!AreLinked(this, f))
                continue;
            label.Font = null;
            label.Font = f;
        }
        InvalidateSequenceSprites();
    }

    /// Bound to the engine font's texture-rebuilt callback only while this font requests characters.
    public void OnEngineTextureRebuilt()
    {
        NotifyChanged();
    }

    // Asks the engine font for the characters of a text, hearing of a texture rebuild only inside
    // the request.
    void RequestCharacters(string text)
    {
        Font f = engineFont;
        if (f == null || text == null)
            return;
        if (rebuiltCallback == null)
            rebuiltCallback = OnEngineTextureRebuilt;
        f.textureRebuildCallback += rebuiltCallback;
        try
        {
            f.RequestCharactersInTexture(text, engineFontSize, (FontStyle)engineFontStyle);
        }
        finally
        {
            f.textureRebuildCallback -= rebuiltCallback;
        }
    }

    public bool UpdateEngineBaseline()
    {
        if (engineFont == null)
            return false;
        engineFont.RequestCharactersInTexture(UIKitNames.BaselineProbeText, engineFontSize, (FontStyle)engineFontStyle);
        CharacterInfo info;
        if (!engineFont.GetCharacterInfo(UIKitNames.BaselineProbeChar, out info, engineFontSize, (FontStyle)engineFontStyle))
            info = new CharacterInfo();
        float value = engineFontSize + (info.vert.y + info.vert.height);
        if (value == engineBaseline)
            return false;
        engineBaseline = value;
        return true;
    }

    public void FitGlyphsToSprite()
    {
        if (atlas == null || atlas.AtlasTexture == null || cachedSprite == null || glyphTable == null)
            return;
        Texture2D tex = Texture;
        if (tex == null)
            return;
        Rect full = UIKitMath.UVRectToPixels(textureRect, tex.width, tex.height, true);
        Rect trim = cachedSprite.outerArea;
        if (atlas.RectUnits == AtlasRectUnits.UVUnits)
        {
            Texture at = atlas.AtlasTexture;
            trim = UIKitMath.UVRectToPixels(trim, at.width, at.height, true);
        }
        glyphTable.ClipGlyphs(Mathf.RoundToInt(trim.x - full.x), Mathf.RoundToInt(trim.y - full.y),
                              Mathf.RoundToInt(trim.x + trim.width - full.x), Mathf.RoundToInt(trim.y + trim.height - full.y));
    }

    public bool DependsOn(UITextFont font)
    {
        if (font == null)
            return false;
        UITextFont f = this;
        for (int i = 0; i <= MaxSubstituteChain && f != null; ++i)
        {
            if (f == font)
                return true;
            f = f.substitute;
        }
        return false;
    }

    public static bool AreLinked(UITextFont a, UITextFont b)
    {
        if (a == null || b == null)
            return false;
        if (a.UsesEngineFont && a.EngineFontTexture != null && a.EngineFontTexture == b.EngineFontTexture)
            return true;
        return a == b || a.DependsOn(b) || b.DependsOn(a);
    }

    void InvalidateSequenceSprites()
    {
        if (sequenceSprites == null)
            return;
        for (int i = 0; i < sequenceSprites.Count; ++i)
            if (sequenceSprites[i] != null)
                sequenceSprites[i].Invalidate();
    }

    public BMSequenceSprite LookupSequenceSprite(string sequence, bool create)
    {
        UITextFont t = Target;
        if (t.sequenceSprites == null)
            t.sequenceSprites = new List<BMSequenceSprite>();
        foreach (BMSequenceSprite s in t.sequenceSprites)
            if (s != null && string.Equals(s.sequence, sequence, System.StringComparison.Ordinal))
                return s;
        if (!create)
            return null;
        BMSequenceSprite made = new BMSequenceSprite();
        made.Sequence = sequence;
        t.sequenceSprites.Add(made);
        return made;
    }

    /// The first sequence sprite, in list order, whose characters start at offset and that
    /// validates against the font's atlas.
    public BMSequenceSprite FindSequenceSprite(string text, int offset, int textLength)
    {
        List<BMSequenceSprite> list = sequenceSprites;
        if (list == null || list.Count == 0)
            return null;
        int remaining = textLength - offset;
        for (int i = 0; i < list.Count; ++i)
        {
            BMSequenceSprite s = list[i];
            if (s == null)
                continue;
            int n = s.SequenceLength;
            if (n == 0 || n > remaining || s.sequence == null || n > s.sequence.Length)
                continue;
            bool match = true;
            for (int k = 0; k < n && match; ++k)
                match = text[offset + k] == s.sequence[k];
            if (match && s.Validate(Atlas))
                return s;
        }
        return null;
    }

    public void SetSequenceSprite(string sequence, string spriteName)
    {
        LookupSequenceSprite(sequence, true).spriteName = spriteName;
        NotifyChanged();
    }

    public void DeleteSequenceSprite(string sequence)
    {
        BMSequenceSprite s = LookupSequenceSprite(sequence, false);
        if (s != null)
            Target.sequenceSprites.Remove(s);
        NotifyChanged();
    }

    public void ChangeSequence(string sequence, string newSequence)
    {
        BMSequenceSprite s = LookupSequenceSprite(sequence, false);
        if (s != null)
            s.Sequence = newSequence;
        NotifyChanged();
    }

    public bool IsSpriteUsed(string spriteName)
    {
        if (string.IsNullOrEmpty(spriteName))
            return false;
        if (string.Equals(spriteName, GlyphSpriteName, System.StringComparison.Ordinal))
            return true;
        List<BMSequenceSprite> list = SequenceSprites;
        if (list != null)
            foreach (BMSequenceSprite s in list)
                if (s != null && string.Equals(s.spriteName, spriteName, System.StringComparison.Ordinal))
                    return true;
        return false;
    }
}
