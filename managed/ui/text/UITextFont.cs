using System.Collections.Generic;
using QuarnEngine;

/// How the lines of a text sit in the label's width.
public enum LineAlignment
{
    /// Each line starts at the left edge.
    Left = 0,
    /// Each line is centred.
    Center = 1,
    /// Each line ends at the right edge.
    Right = 2,
}

/// Whether runs of characters are drawn as the font's sequence sprites, and how they are coloured.
public enum SequenceSpriteStyle
{
    /// No sequence sprites: the characters are drawn as they are.
    Off = 0,
    /// Sequence sprites drawn in their own colours, with the text's alpha.
    WhiteKeepAlpha = 1,
    /// Sequence sprites drawn in the text's colour.
    Tinted = 2,
}

/// The font a text is drawn with. Its glyphs come from a bitmap glyph table with its own material,
/// from a glyph table whose texture is one sprite of an atlas, or from an engine font asked for
/// characters at a size and style. A font with a substitute forwards nearly everything to it, so a
/// whole interface switches font through one reference. Measuring, wrapping and printing live in
/// UITextFontLayout.cs.
public partial class UITextFont : MonoBehaviour
{
    /// The material of the font's own glyph texture, used when the font has no atlas (Material).
    public Material material;
    /// The bitmap glyphs and metrics (GlyphTable).
    public BMGlyphTable glyphTable = new BMGlyphTable();
    /// The atlas whose sprite holds the glyph texture and whose material the font draws with; null for none (Atlas).
    public UISpriteAtlas atlas;
    /// The font this one forwards to; null for none (Substitute).
    public UITextFont substitute;
    /// The runs of characters drawn as atlas sprites (SequenceSprites).
    public List<BMSequenceSprite> sequenceSprites = new List<BMSequenceSprite>();
    /// The engine font asked for characters instead of the bitmap glyphs; null for none (EngineFont).
    public Font engineFont;
    /// The atlas sprite of the glyph texture as last looked up; not saved (GlyphSprite).
    [System.NonSerialized] public UISpriteRecord cachedSprite;
    /// The colours of the colour tags open while printing; not saved.
    [System.NonSerialized] public List<Color> colourStack = new List<Color>();
    /// The glyph texture's rectangle in the material's texture, in texture coordinates (0 to 1; the whole texture by default) (TextureRect).
    public Rect textureRect = new Rect(0f, 0f, 1f, 1f);
    /// Extra space after each character, in font pixels (SpacingX).
    public int spacingX;
    /// Extra space between lines, in font pixels (SpacingY).
    public int spacingY;
    /// The font's size factor when it has no atlas, kept in 0.25 to 4 (PixelScale).
    public float pixelScale = 1f;
    /// The size the engine font is asked for, in pixels, kept in 4 to 128 (16 by default) (EngineFontSize).
    public int engineFontSize = 16;
    /// The style the engine font is asked for, as a FontStyle number (EngineFontStyle).
    public int engineFontStyle;
    /// The engine font's baseline as last measured, in pixels from a line's top.
    public float engineBaseline;
    /// Whether the material's shader is a premultiplied one: -1 not yet known, 0 no, 1 yes; not saved.
    [System.NonSerialized] public int premultipliedState = -1;
    /// Whether the glyph sprite has been looked up in the atlas; not saved.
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

    /// The glyph table of the font that answers.
    public BMGlyphTable GlyphTable { get { return Target.glyphTable; } }

    /// The width of the glyph texture in pixels, from the glyph table of the font that answers (1 without one).
    public int TextureWidth
    {
        get
        {
            BMGlyphTable t = Target.glyphTable;
            return t != null ? t.textureWidth : 1;
        }
    }

    /// The height of the glyph texture in pixels, from the glyph table of the font that answers (1 without one).
    public int TextureHeight
    {
        get
        {
            BMGlyphTable t = Target.glyphTable;
            return t != null ? t.textureHeight : 1;
        }
    }

    /// Whether the font that answers has any sequence sprites.
    public bool HasSequenceSprites
    {
        get
        {
            List<BMSequenceSprite> l = Target.sequenceSprites;
            return l != null && l.Count > 0;
        }
    }

    /// The sequence sprites of the font that answers.
    public List<BMSequenceSprite> SequenceSprites { get { return Target.sequenceSprites; } }

    /// The atlas of the font that answers; setting it tells every label of the font, and clearing it keeps the atlas's material and the glyph sprite's rectangle.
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

    /// The material text of the font is drawn with: the atlas's, else the font's own (given the engine font's texture), else the engine font's; setting it tells every label of the font.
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

    /// The size factor of the font that answers: its atlas's, else its own (set within 0.25 to 4).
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

    /// Whether the font's material blends premultiplied alpha (its atlas says, else its shader's name).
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

    /// The main texture of the font's material, or null.
    public Texture2D Texture
    {
        get
        {
            Material m = Target.Material;
            return m != null ? m.mainTexture as Texture2D : null;
        }
    }

    /// The glyph texture's rectangle in the material's texture, in texture coordinates, taken from the glyph sprite (with its empty edges) when there is one; setting it only works without a glyph sprite.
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

    /// The name of the atlas sprite that holds the glyphs; setting it tells every label of the font.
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

    /// Extra space after each character, in font pixels, of the font that answers; setting it tells every label of the font.
    public int SpacingX
    {
        get { return Target.spacingX; }
        set { UITextFont t = Target; t.Change(ref t.spacingX, value); }
    }

    /// Extra space between lines, in font pixels, of the font that answers; setting it tells every label of the font.
    public int SpacingY
    {
        get { return Target.spacingY; }
        set { UITextFont t = Target; t.Change(ref t.spacingY, value); }
    }

    /// The line height in pixels: the engine font's size, else the glyph table's (0 without one).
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

    /// The atlas sprite that holds the glyphs (looked up by the glyph sprite's name, then the font's name; the name is cleared when neither is found), or null.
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

    /// The font this one forwards to; setting itself clears it, one whose chain leads back here is refused with a warning (one pointing straight back loses that link instead), and a change tells every label.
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

    /// The engine font of the font that answers; setting it tells every label of the font.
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

    /// The engine font size of the font that answers, in pixels, set within 4 to 128.
    public int EngineFontSize
    {
        get { return Target.engineFontSize; }
        set { UITextFont t = Target; t.Change(ref t.engineFontSize, Mathf.Clamp(value, 4, 128)); }
    }

    /// The engine font style of the font that answers, as a FontStyle number.
    public int EngineFontStyle
    {
        get { return Target.engineFontStyle; }
        set { UITextFont t = Target; t.Change(ref t.engineFontStyle, value); }
    }

    /// The texture of the engine font of the font that answers, or null.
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
    /// Whether this font (not the one it forwards to) has an engine font.
    public bool UsesEngineFont { get { return engineFont != null; } }

    // Stores a changed setting of this font and tells its users.
    void Change(ref int field, int value)
    {
        if (field == value)
            return;
        field = value;
        NotifyChanged();
    }

    /// Tells every enabled, active label that uses this font, or one linked to it, to rebuild, and measures the engine font's baseline again.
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

    /// Measures the engine font's baseline again; whether it changed (false without an engine font).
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

    /// Trims the glyph rectangles to the glyph sprite's trimmed area in the atlas.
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

    /// Whether a font is this one or on its substitute chain.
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

    /// Whether two fonts share an engine font texture or one forwards to the other; false when either is null.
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

    /// The sequence sprite of a run of characters in the font that answers; when there is none, a new one added with create, else null.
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

    /// Draws a run of characters as an atlas sprite, replacing its earlier sprite, and tells every label.
    public void SetSequenceSprite(string sequence, string spriteName)
    {
        LookupSequenceSprite(sequence, true).spriteName = spriteName;
        NotifyChanged();
    }

    /// Removes the sequence sprite of a run of characters, and tells every label.
    public void DeleteSequenceSprite(string sequence)
    {
        BMSequenceSprite s = LookupSequenceSprite(sequence, false);
        if (s != null)
            Target.sequenceSprites.Remove(s);
        NotifyChanged();
    }

    /// Gives a sequence sprite another run of characters, and tells every label.
    public void ChangeSequence(string sequence, string newSequence)
    {
        BMSequenceSprite s = LookupSequenceSprite(sequence, false);
        if (s != null)
            s.Sequence = newSequence;
        NotifyChanged();
    }

    /// Whether an atlas sprite is the font's glyph sprite or one of its sequence sprites.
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
