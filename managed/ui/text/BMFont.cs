using System.Collections.Generic;
using QuarnEngine;

/// One character of a bitmap font: its rectangle in the glyph texture (pixels, y down from the top
/// row), where its quad sits relative to the pen, its advance and its kerning pairs.
[System.Serializable]
public class BMGlyph
{
    /// Flat pairs (previous character code, adjustment in pixels); none until the first pair.
    public List<int> kerningPairs;
    /// The character's code (a UTF-16 code unit).
    public int charCode;
    /// The left edge of the glyph's rectangle in the texture, in pixels.
    public int atlasX;
    /// The top edge of the glyph's rectangle in the texture, in pixels down from the top row.
    public int atlasY;
    /// The width of the glyph's rectangle, in pixels.
    public int pixelWidth;
    /// The height of the glyph's rectangle, in pixels.
    public int pixelHeight;
    /// How far right of the pen the glyph's quad starts, in pixels.
    public int drawOffsetX;
    /// How far below the line's top the glyph's quad starts, in pixels.
    public int drawOffsetY;
    /// How far the pen moves on after the glyph, in pixels.
    public int advanceX;
    /// 0 or 15: all channels; 1, 2, 4, 8: the glyph lives in blue, green, red or alpha alone.
    public int channelMask;

    /// The kerning adjustment, in pixels, of this glyph after the given character; 0 when there is none.
    public int GetKerningAfter(int previousCode)
    {
        List<int> pairs = kerningPairs;
        if (pairs == null)
            return 0;
        // Only whole pairs count: a trailing code without its amount is ignored.
        for (int i = 0; i + 1 < pairs.Count; i += 2)
            if (pairs[i] == previousCode)
                return pairs[i + 1];
        return 0;
    }

    /// Sets the kerning adjustment of this glyph after the given character, replacing an earlier one.
    public void SetKerningAfter(int previousCode, int amount)
    {
        if (kerningPairs == null)
            kerningPairs = new List<int>();
        for (int i = 0; i + 1 < kerningPairs.Count; i += 2)
        {
            if (kerningPairs[i] == previousCode)
            {
                kerningPairs[i + 1] = amount;
                return;
            }
        }
        // A trailing half pair is dropped so that the new pair starts on an even index.
        if ((kerningPairs.Count & 1) != 0)
            kerningPairs.RemoveAt(kerningPairs.Count - 1);
        kerningPairs.Add(previousCode);
        kerningPairs.Add(amount);
    }

    /// Trims the glyph's rectangle to a pixel rectangle of the texture, moving its draw offsets by what the left and top edges lose.
    public void ClipTo(int xMin, int yMin, int xMax, int yMax)
    {
        int right = atlasX + pixelWidth;
        int bottom = atlasY + pixelHeight;
        if (atlasX < xMin)
        {
            int d = xMin - atlasX;
            atlasX += d;
            pixelWidth -= d;
            drawOffsetX += d;
        }
        if (atlasY < yMin)
        {
            int d = yMin - atlasY;
            atlasY += d;
            pixelHeight -= d;
            drawOffsetY += d;
        }
        if (right > xMax)
            pixelWidth -= right - xMax;
        if (bottom > yMax)
            pixelHeight -= bottom - yMax;
    }
}

/// A bitmap font's metrics and glyphs, with a map by character code built on first lookup.
[System.Serializable]
public class BMGlyphTable
{
    /// The name of the atlas sprite that holds the glyphs, when they live in an atlas; null or empty otherwise.
    public string glyphSpriteName;
    /// The glyphs, in the order read.
    public List<BMGlyph> glyphList = new List<BMGlyph>();
    /// The glyphs by character code, built from glyphList on the first lookup (the first glyph of a code wins); not saved.
    [System.NonSerialized]
    public Dictionary<int, BMGlyph> glyphIndex = new Dictionary<int, BMGlyph>();
    /// The font's line height, in pixels.
    public int fontSize;
    /// The distance from a line's top to its baseline, in pixels, as the font data gives it; the kit itself never reads it.
    public int baseLine;
    /// The width of the glyph texture, in pixels.
    public int textureWidth;
    /// The height of the glyph texture, in pixels.
    public int textureHeight;

    /// Whether the table holds any glyphs.
    public bool IsUsable { get { return glyphList != null && glyphList.Count > 0; } }
    /// How many glyphs the table holds.
    public int GlyphCount { get { return IsUsable ? glyphList.Count : 0; } }

    /// The glyph of a character code, or null when the font has none.
    public BMGlyph FindGlyph(int code) { return FindGlyph(code, false); }

    /// The glyph of a character code; when it has none, a new empty glyph added to the table with create, else null.
    public BMGlyph FindGlyph(int code, bool create)
    {
        if (glyphList == null)
            glyphList = new List<BMGlyph>();
        if (glyphIndex == null)
            glyphIndex = new Dictionary<int, BMGlyph>();
        if (glyphIndex.Count == 0)
        {
            // The first glyph of each code wins; later duplicates are left out of the map rather
            // than stopping the build half way.
            for (int i = 0; i < glyphList.Count; ++i)
            {
                BMGlyph g = glyphList[i];
                if (g != null && !glyphIndex.ContainsKey(g.charCode))
                    glyphIndex.Add(g.charCode, g);
            }
        }
        BMGlyph found;
        if (glyphIndex.TryGetValue(code, out found))
            return found;
        if (!create)
            return null;
        found = new BMGlyph();
        found.charCode = code;
        glyphList.Add(found);
        glyphIndex.Add(code, found);
        return found;
    }

    /// Removes every glyph.
    public void ClearGlyphs()
    {
        if (glyphIndex != null)
            glyphIndex.Clear();
        if (glyphList != null)
            glyphList.Clear();
    }

    /// Trims every glyph's rectangle to a pixel rectangle of the texture (see BMGlyph.ClipTo).
    public void ClipGlyphs(int xMin, int yMin, int xMax, int yMax)
    {
        if (!IsUsable)
            return;
        for (int i = 0; i < glyphList.Count; ++i)
            if (glyphList[i] != null)
                glyphList[i].ClipTo(xMin, yMin, xMax, yMax);
    }
}

/// A run of characters in a text (a smiley, say) drawn as one sprite of the font's atlas.
[System.Serializable]
public class BMSequenceSprite
{
    /// The characters replaced by the sprite (Sequence).
    public string sequence;
    /// The name of the atlas sprite drawn for them.
    public string spriteName;
    /// The atlas sprite found by the last Validate; not saved.
    [System.NonSerialized] public UISpriteRecord spriteRecord;
    /// Whether Validate has measured the sprite since the last Invalidate; not saved.
    [System.NonSerialized] public bool validated;
    /// The cached length of the sequence, 0 until first read; not saved.
    [System.NonSerialized] public int sequenceLength;
    /// How far right of the pen the sprite's quad starts, in pixels: its left padding; not saved.
    [System.NonSerialized] public int drawOffsetX;
    /// How far below the line's top the sprite's quad starts, in pixels: its top padding; not saved.
    [System.NonSerialized] public int drawOffsetY;
    /// The width of the sprite's rectangle in the atlas, in pixels; not saved.
    [System.NonSerialized] public int pixelWidth;
    /// The height of the sprite's rectangle in the atlas, in pixels; not saved.
    [System.NonSerialized] public int pixelHeight;
    /// How far the pen moves on after the sprite, in pixels: its width with its side paddings; not saved.
    [System.NonSerialized] public int advanceX;
    /// The sprite's rectangle in the atlas texture, in texture coordinates (0 to 1); not saved.
    [System.NonSerialized] public Rect textureRect;

    /// The characters replaced by the sprite; setting it also forgets the cached length.
    public string Sequence
    {
        get { return sequence; }
        set
        {
            sequence = value;
            // The cached length belongs to the old sequence.
            sequenceLength = 0;
        }
    }

    /// The number of characters in the sequence (0 for none).
    public int SequenceLength
    {
        get
        {
            if (sequenceLength == 0)
                sequenceLength = sequence != null ? sequence.Length : 0;
            return sequenceLength;
        }
    }

    /// Makes the next Validate measure the sprite again.
    public void Invalidate() { validated = false; }

    /// Finds the sprite in an atlas and measures it (once, until Invalidate); whether it can be drawn.
    public bool Validate(UISpriteAtlas atlas)
    {
        if (atlas == null)
            return false;
        if (validated)
            return spriteRecord != null;
        if (string.IsNullOrEmpty(spriteName))
            return false;
        spriteRecord = atlas.FindSprite(spriteName);
        if (spriteRecord == null)
            return false;
        Texture tex = atlas.AtlasTexture;
        if (tex == null)
        {
            spriteRecord = null;
            return false;
        }
        Rect outer = spriteRecord.outerArea;
        Rect p;
        if (atlas.RectUnits == AtlasRectUnits.PixelUnits)
        {
            textureRect = UIKitMath.PixelRectToUV(outer, tex.width, tex.height);
            p = outer;
        }
        else
        {
            textureRect = outer;
            p = UIKitMath.UVRectToPixels(outer, tex.width, tex.height, true);
        }
        drawOffsetX = Mathf.RoundToInt(spriteRecord.leftPad * p.width);
        drawOffsetY = Mathf.RoundToInt(spriteRecord.topPad * p.height);
        pixelWidth = Mathf.RoundToInt(p.width);
        pixelHeight = Mathf.RoundToInt(p.height);
        advanceX = Mathf.RoundToInt(p.width + (spriteRecord.rightPad + spriteRecord.leftPad) * p.width);
        validated = true;
        return true;
    }
}
