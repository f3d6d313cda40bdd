using System.Text;
using QuarnEngine;

// Laying text out with a font: measuring, wrapping to a width and a line count, the end of a text
// that fits, and printing into quads. Widths are whole font pixels inside, font-size units at the
// interface (1 = FontSize pixels, a label's local unit). The pen model is the same everywhere:
// a glyph advances spacingX + its advance (+ kerning after the previous character), a line is
// FontSize + spacingY high, a line feed starts the next line.
public partial class UITextFont
{
    bool MatchesSprites(bool parseMarkup, SequenceSpriteStyle style)
    {
        return parseMarkup && style != SequenceSpriteStyle.Off && sequenceSprites != null && sequenceSprites.Count > 0;
    }

    /// The size of a printed text in font-size units (1 = FontSize pixels), without colour tags when parseMarkup is set; zero for a bitmap font with no text or no glyphs.
    public Vector2 MeasureText(string text, bool parseMarkup, SequenceSpriteStyle style)
    {
        return Target.MeasureOwn(text, parseMarkup, style);
    }

    Vector2 MeasureOwn(string text, bool parseMarkup, SequenceSpriteStyle style)
    {
        bool engine = engineFont != null;
        if (!engine && (glyphTable == null || !glyphTable.IsUsable || string.IsNullOrEmpty(text)))
            return Vector2.zero;
        if (text == null)
            text = "";
        if (parseMarkup)
            text = UIKitHelpers.RemoveColorTags(text);
        if (engine)
            RequestCharacters(text);
        int s = FontSize;
        int lineHeight = s + spacingY;
        int x = 0, maxX = 0, y = 0, previous = 0;
        bool sprites = !engine && MatchesSprites(parseMarkup, style);
        int length = text.Length;
        for (int i = 0; i < length; ++i)
        {
            char c = text[i];
            if (c == '\n')
            {
                if (x > maxX)
                    maxX = x;
                x = 0;
                y += lineHeight;
                previous = 0;
                continue;
            }
            if (c < ' ')
            {
                previous = 0;
                continue;
            }
            if (engine)
            {
                if (engineFont.GetCharacterInfo(c, out scratchInfo, engineFontSize, (FontStyle)engineFontStyle))
                    x += (int)(spacingX + scratchInfo.width);
                continue;
            }
            BMSequenceSprite sprite = sprites ? FindSequenceSprite(text, i, length) : null;
            if (sprite != null)
            {
                x += spacingX + sprite.advanceX;
                i += sprite.SequenceLength - 1;
                previous = 0;
                continue;
            }
            BMGlyph g = glyphTable.FindGlyph(c);
            if (g == null)
                continue;
            x += spacingX + g.advanceX;
            if (previous != 0)
                x += g.GetKerningAfter(previous);
            previous = c;
        }
        float k = s > 0 ? 1f / s : 1f;
        return new Vector2(k * (x > maxX ? x : maxX), k * (y + lineHeight));
    }

    /// The text with line breaks so that each line fits maxWidth (in font-size units), markup and sequence sprites not read; text past maxLines lines (0: any number) is left out.
    public string WrapToWidth(string text, float maxWidth, int maxLines)
    {
        return WrapToWidth(text, maxWidth, maxLines, false, SequenceSpriteStyle.Off);
    }

    /// The text wrapped to maxWidth (in font-size units) and cut after maxLines lines (0: any number), with colour tags taking no room when parseMarkup is set.
    public string WrapToWidth(string text, float maxWidth, int maxLines, bool parseMarkup)
    {
        return WrapToWidth(text, maxWidth, maxLines, parseMarkup, SequenceSpriteStyle.Off);
    }

    /// The text with line breaks so that each line fits maxWidth (in font-size units), words moved whole where they can be and broken where they cannot, text past maxLines lines (0: any number) left out; null stays null and a width under a pixel changes nothing.
    public string WrapToWidth(string text, float maxWidth, int maxLines, bool parseMarkup, SequenceSpriteStyle style)
    {
        return Target.WrapOwn(text, maxWidth, maxLines, parseMarkup, style);
    }

    string WrapOwn(string text, float maxWidth, int maxLines, bool parseMarkup, SequenceSpriteStyle style)
    {
        if (text == null)
            return null;
        int lineWidth = Mathf.RoundToInt(maxWidth * FontSize);
        if (lineWidth < 1)
            return text;
        bool engine = engineFont != null;
        if (!engine && glyphTable == null)
            return text;
        StringBuilder output = new StringBuilder(text.Length + 8);
        int length = text.Length;
        int remaining = lineWidth, previous = 0, start = 0, lineCount = 1;
        bool lineIsEmpty = true, multiLine = maxLines != 1;
        bool sprites = !engine && MatchesSprites(parseMarkup, style);
        if (engine)
            RequestCharacters(text);
        int offset = 0;
        for (; offset < length; ++offset)
        {
            char c = text[offset];
            if (c == '\n')
            {
                if (!multiLine || lineCount == maxLines)
                    break;
                remaining = lineWidth;
                output.Append(text, start, offset - start + 1);
                lineIsEmpty = true;
                ++lineCount;
                start = offset + 1;
                previous = 0;
                continue;
            }
            if (c == ' ' && previous != ' ' && start < offset)
            {
                output.Append(text, start, offset - start + 1);
                lineIsEmpty = false;
                start = offset + 1;
                previous = c;
            }
            if (parseMarkup && c == '[' && offset + 2 < length)
            {
                if (text[offset + 1] == '-' && text[offset + 2] == ']')
                {
                    offset += 2;
                    continue;
                }
                if (offset + 7 < length && text[offset + 7] == ']' && UIKitHelpers.IsHexColorText(text, offset + 1))
                {
                    offset += 7;
                    continue;
                }
            }
            int w = spacingX;
            BMSequenceSprite sprite = null;
            if (engine)
            {
                if (engineFont.GetCharacterInfo(c, out scratchInfo, engineFontSize, (FontStyle)engineFontStyle))
                    w += Mathf.RoundToInt(scratchInfo.width);
            }
            else
            {
                sprite = sprites ? FindSequenceSprite(text, offset, length) : null;
                if (sprite != null)
                {
                    w += sprite.advanceX;
                }
                else
                {
                    BMGlyph g = glyphTable.FindGlyph(c);
                    if (g == null)
                        continue;
                    w += g.advanceX;
                    if (previous != 0)
                        w += g.GetKerningAfter(previous);
                }
            }
            remaining -= w;
            if (remaining >= 0)
                previous = c;
            if (remaining < 0)
            {
                bool lastLine = !multiLine || lineCount == maxLines;
                if (lineIsEmpty || lastLine)
                {
                    // The word cannot move to a new line: what fits stays, the rest breaks here.
                    if (start < offset)
                        output.Append(text, start, offset - start);
                    if (lastLine)
                    {
                        start = offset;
                        break;
                    }
                    AppendLineBreak(output);
                    lineIsEmpty = true;
                    ++lineCount;
                    if (c == ' ')
                    {
                        start = offset + 1;
                        remaining = lineWidth;
                    }
                    else
                    {
                        start = offset;
                        remaining = lineWidth - w;
                    }
                    previous = 0;
                }
                else
                {
                    // The word moves to a new line and is measured again from its first character.
                    while (start < length && text[start] == ' ')
                        ++start;
                    lineIsEmpty = true;
                    remaining = lineWidth;
                    previous = 0;
                    offset = start - 1;
                    ++lineCount;
                    AppendLineBreak(output);
                    continue;
                }
            }
            if (sprite != null)
            {
                offset += sprite.SequenceLength - 1;
                previous = 0;
            }
        }
        if (start < offset)
            output.Append(text, start, (offset < length ? offset : length) - start);
        return output.ToString();
    }

    /// Ends a line of a text being built: a trailing space becomes the line feed, else one is added.
    public static void AppendLineBreak(StringBuilder s)
    {
        int n = s.Length;
        if (n > 1 && s[n - 1] == ' ')
            s[n - 1] = '\n';
        else
            s.Append('\n');
    }

    /// The longest end of a text that fits maxWidth (in font-size units) on one line; a width under a pixel returns the whole text.
    public string TailThatFits(string text, float maxWidth, bool parseMarkup, SequenceSpriteStyle style)
    {
        return Target.TailOwn(text, maxWidth, parseMarkup, style);
    }

    string TailOwn(string text, float maxWidth, bool parseMarkup, SequenceSpriteStyle style)
    {
        if (text == null)
            return null;
        int lineWidth = Mathf.RoundToInt(maxWidth * FontSize);
        if (lineWidth < 1)
            return text;
        bool engine = engineFont != null;
        if (!engine && glyphTable == null)
            return text;
        bool sprites = !engine && MatchesSprites(parseMarkup, style);
        if (engine)
            RequestCharacters(text);
        int remaining = lineWidth, index = text.Length;
        BMGlyph following = null;
        while (index > 0 && remaining > 0)
        {
            --index;
            char c = text[index];
            int w = spacingX;
            if (engine)
            {
                if (engineFont.GetCharacterInfo(c, out scratchInfo, engineFontSize, (FontStyle)engineFontStyle))
                    w += (int)scratchInfo.width;
            }
            else
            {
                BMSequenceSprite sprite = sprites ? FindSequenceSprite(text, index, text.Length) : null;
                if (sprite != null)
                {
                    w += sprite.advanceX;
                }
                else
                {
                    BMGlyph g = glyphTable.FindGlyph(c);
                    if (g == null)
                    {
                        following = null;
                        continue;
                    }
                    w += g.advanceX;
                    if (following != null)
                        w += following.GetKerningAfter(c);
                    following = g;
                }
            }
            remaining -= w;
        }
        if (remaining < 0)
            ++index;
        return text.Substring(index);
    }

    /// Prints a text as quads (four corners each, in font-size units, y down from 0) into the lists, coloured by colour and the colour tags, each line aligned in lineWidth pixels; a font with no glyphs logs an error and prints nothing.
    public void BuildTextGeometry(string text, Color32 colour, UIList<Vector3> positions, UIList<Vector2> texCoords,
                                  UIList<Color32> colours, bool parseMarkup, SequenceSpriteStyle spriteStyle,
                                  LineAlignment alignment, int lineWidth, bool premultiply)
    {
        Target.PrintOwn(text, colour, positions, texCoords, colours, parseMarkup, spriteStyle, alignment, lineWidth, premultiply);
    }

    void PrintOwn(string text, Color32 colour, UIList<Vector3> positions, UIList<Vector2> texCoords,
                  UIList<Color32> colours, bool parseMarkup, SequenceSpriteStyle spriteStyle,
                  LineAlignment alignment, int lineWidth, bool premultiply)
    {
        if (text == null)
            return;
        if (!IsUsable)
        {
            Debug.LogError(UIKitNames.InvalidFontMessage, this);
            return;
        }
        bool engine = engineFont != null;
        if (engine)
            RequestCharacters(text);
        if (colourStack == null)
            colourStack = new System.Collections.Generic.List<Color>();
        colourStack.Clear();
        colourStack.Add(colour);
        Color32 current = colour;
        int s = FontSize;
        float k = s > 0 ? 1f / s : 1f;
        int lineStart = positions.count;
        int x = 0, y = 0, previous = 0;
        int lineHeight = s + spacingY;
        Rect rect = TextureRect;
        float du = 0f, dv = 0f;
        if (!engine)
        {
            du = glyphTable.textureWidth != 0 ? rect.width / glyphTable.textureWidth : 0f;
            dv = glyphTable.textureHeight != 0 ? rect.height / glyphTable.textureHeight : 0f;
        }
        bool sprites = !engine && MatchesSprites(parseMarkup, spriteStyle) && GlyphSprite != null;
        int length = text.Length;
        for (int i = 0; i < length; ++i)
        {
            char c = text[i];
            if (c == '\n')
            {
                if (alignment != LineAlignment.Left)
                {
                    ShiftLine(positions, lineStart, alignment, x, lineWidth);
                    lineStart = positions.count;
                }
                x = 0;
                y += lineHeight;
                previous = 0;
                continue;
            }
            if (c < ' ')
            {
                previous = 0;
                continue;
            }
            if (parseMarkup && c == '[')
            {
                int n = UIKitHelpers.ReadColorTag(text, i, colourStack, premultiply);
                if (n > 0)
                {
                    current = colourStack[colourStack.Count - 1];
                    i += n - 1;
                    continue;
                }
            }
            if (engine)
            {
                if (!engineFont.GetCharacterInfo(c, out scratchInfo, engineFontSize, (FontStyle)engineFontStyle))
                    continue;
                float left = k * (x + scratchInfo.vert.x);
                float y0 = -k * (y - (scratchInfo.vert.y + scratchInfo.vert.height) + engineBaseline);
                float right = left + k * scratchInfo.vert.width;
                float y1 = y0 - k * scratchInfo.vert.height;
                float uMin = scratchInfo.uv.x, vMin = scratchInfo.uv.y;
                float uMax = uMin + scratchInfo.uv.width, vMax = vMin + scratchInfo.uv.height;
                x += (int)(spacingX + scratchInfo.width);
                for (int q = 0; q < 4; ++q)
                    colours.Add(current);
                if (scratchInfo.flipped)
                {
                    texCoords.Add(new Vector2(uMin, vMax));
                    texCoords.Add(new Vector2(uMin, vMin));
                    texCoords.Add(new Vector2(uMax, vMin));
                    texCoords.Add(new Vector2(uMax, vMax));
                }
                else
                {
                    texCoords.Add(new Vector2(uMax, vMin));
                    texCoords.Add(new Vector2(uMin, vMin));
                    texCoords.Add(new Vector2(uMin, vMax));
                    texCoords.Add(new Vector2(uMax, vMax));
                }
                positions.Add(new Vector3(right, y0, 0f));
                positions.Add(new Vector3(left, y0, 0f));
                positions.Add(new Vector3(left, y1, 0f));
                positions.Add(new Vector3(right, y1, 0f));
                continue;
            }
            BMSequenceSprite sprite = sprites ? FindSequenceSprite(text, i, length) : null;
            if (sprite != null)
            {
                float left = k * (x + sprite.drawOffsetX);
                float top = -k * (y + sprite.drawOffsetY);
                float right = left + k * sprite.pixelWidth;
                float bottom = top - k * sprite.pixelHeight;
                Rect t = sprite.textureRect;
                AddQuad(positions, texCoords, left, top, right, bottom, t.x, t.y + t.height, t.x + t.width, t.y);
                x += spacingX + sprite.advanceX;
                i += sprite.SequenceLength - 1;
                previous = 0;
                Color32 sc = current;
                if (spriteStyle != SequenceSpriteStyle.Tinted)
                    sc = new Color32(255, 255, 255, current.a);
                for (int q = 0; q < 4; ++q)
                    colours.Add(sc);
                continue;
            }
            BMGlyph g = glyphTable.FindGlyph(c);
            if (g == null)
                continue;
            if (previous != 0)
                x += g.GetKerningAfter(previous);
            if (c == ' ')
            {
                x += spacingX + g.advanceX;
                previous = c;
                continue;
            }
            {
                float left = k * (x + g.drawOffsetX);
                float top = -k * (y + g.drawOffsetY);
                float right = left + k * g.pixelWidth;
                float bottom = top - k * g.pixelHeight;
                float uLeft = rect.x + du * g.atlasX;
                float vTop = rect.y + rect.height - dv * g.atlasY;
                AddQuad(positions, texCoords, left, top, right, bottom, uLeft, vTop, uLeft + du * g.pixelWidth, vTop - dv * g.pixelHeight);
                x += spacingX + g.advanceX;
                previous = c;
                Color32 gc = current;
                int mask = g.channelMask;
                if (mask != 0 && mask != 15)
                {
                    Color f = current;
                    f *= 0.49f;
                    if (mask == 1)
                        f.b += 0.51f;
                    else if (mask == 2)
                        f.g += 0.51f;
                    else if (mask == 4)
                        f.r += 0.51f;
                    else if (mask == 8)
                        f.a += 0.51f;
                    gc = f;
                }
                for (int q = 0; q < 4; ++q)
                    colours.Add(gc);
            }
        }
        if (alignment != LineAlignment.Left && lineStart < positions.count)
            ShiftLine(positions, lineStart, alignment, x, lineWidth);
    }

    static void AddQuad(UIList<Vector3> positions, UIList<Vector2> texCoords, float left, float top, float right, float bottom,
                        float uLeft, float vTop, float uRight, float vBottom)
    {
        positions.Add(new Vector3(right, top, 0f));
        positions.Add(new Vector3(right, bottom, 0f));
        positions.Add(new Vector3(left, bottom, 0f));
        positions.Add(new Vector3(left, top, 0f));
        texCoords.Add(new Vector2(uRight, vTop));
        texCoords.Add(new Vector2(uRight, vBottom));
        texCoords.Add(new Vector2(uLeft, vBottom));
        texCoords.Add(new Vector2(uLeft, vTop));
    }

    /// Moves the quads of a line, from firstIndex on, right by whole pixels to centre or right-align printedWidth pixels in lineWidth.
    public void ShiftLine(UIList<Vector3> positions, int firstIndex, LineAlignment alignment, int printedWidth, int lineWidth)
    {
        int s = FontSize;
        if (alignment == LineAlignment.Left || s <= 0)
            return;
        float d = alignment == LineAlignment.Right ? lineWidth - printedWidth : (lineWidth - printedWidth) * 0.5f;
        int whole = Mathf.RoundToInt(d);
        if (whole < 0)
            whole = 0;
        float dx = (float)whole / s;
        Vector3[] items = positions.items;
        for (int i = firstIndex < 0 ? 0 : firstIndex; i < positions.count; ++i)
            items[i].x += dx;
    }
}
