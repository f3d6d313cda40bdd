using System.Collections.Generic;
using QuarnEngine;

/// One character of a bitmap font: its rectangle in the glyph texture (pixels, y down from the top
/// row), where its quad sits relative to the pen, its advance and its kerning pairs.
[System.Serializable]
public class BMGlyph
{
    /// Flat pairs (previous character code, adjustment in pixels); none until the first pair.
    public List<int> kerningPairs;
    public int charCode;
    public int atlasX;
    public int atlasY;
    public int pixelWidth;
    public int pixelHeight;
    public int drawOffsetX;
    public int drawOffsetY;
    public int advanceX;
    /// 0 or 15: all channels; 1, 2, 4, 8: the glyph lives in blue, green, red or alpha alone.
    public int channelMask;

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
    public string glyphSpriteName;
    public List<BMGlyph> glyphList = new List<BMGlyph>();
    [System.NonSerialized]
    public Dictionary<int, BMGlyph> glyphIndex = new Dictionary<int, BMGlyph>();
    public int fontSize;
    public int baseLine;
    public int textureWidth;
    public int textureHeight;

    public bool IsUsable { get { return glyphList != null && glyphList.Count > 0; } }
    public int GlyphCount { get { return IsUsable ? glyphList.Count : 0; } }

    public BMGlyph FindGlyph(int code) { return FindGlyph(code, false); }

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

    public void ClearGlyphs()
    {
        if (glyphIndex != null)
            glyphIndex.Clear();
        if (glyphList != null)
            glyphList.Clear();
    }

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
    public string sequence;
    public string spriteName;
    [System.NonSerialized] public UISpriteRecord spriteRecord;
    [System.NonSerialized] public bool validated;
    [System.NonSerialized] public int sequenceLength;
    [System.NonSerialized] public int drawOffsetX;
    [System.NonSerialized] public int drawOffsetY;
    [System.NonSerialized] public int pixelWidth;
    [System.NonSerialized] public int pixelHeight;
    [System.NonSerialized] public int advanceX;
    [System.NonSerialized] public Rect textureRect;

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

    public int SequenceLength
    {
        get
        {
            if (sequenceLength == 0)
                sequenceLength = sequence != null ? sequence.Length : 0;
            return sequenceLength;
        }
    }

    public void Invalidate() { validated = false; }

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
