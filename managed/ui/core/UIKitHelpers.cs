using System.Collections.Generic;
using QuarnEngine;

/// The kit's shared static helpers: colours and colour tags, creation, destruction and hierarchy
/// queries of objects, name order, and device services (sounds, web requests, files, the
/// clipboard). The kit's shared operations on colours and text: inline colour tags ([RRGGBB]
/// pushes a colour, [-] returns to the previous one) and premultiplication by alpha.
public static partial class UIKitHelpers
{
    static Color transparentBlack = new Color(0f, 0f, 0f, 0f);

    /// The opaque colour of the six hexadecimal digits RRGGBB at offset (a character that is no
    /// digit reads as F); throws when the text is shorter.
    public static Color ReadHexColor(string text, int offset)
    {
        int r = UIKitMath.HexDigitValue(text[offset]) * 16 + UIKitMath.HexDigitValue(text[offset + 1]);
        int g = UIKitMath.HexDigitValue(text[offset + 2]) * 16 + UIKitMath.HexDigitValue(text[offset + 3]);
        int b = UIKitMath.HexDigitValue(text[offset + 4]) * 16 + UIKitMath.HexDigitValue(text[offset + 5]);
        const float f = 1f / 255f;
        return new Color(r * f, g * f, b * f, 1f);
    }

    /// The colour's red, green and blue as six upper-case hexadecimal digits RRGGBB.
    public static string WriteHexColor(Color c)
    {
        return UIKitMath.FormatHex24((UIKitMath.ColorToPackedInt(c) >> 8) & 0xFFFFFF);
    }

    /// The number of characters a tag at index takes (0: no tag there). With a colour list, a push
    /// tag must hold six hexadecimal digits and a pop tag removes the last colour, never the base.
    public static int ReadColorTag(string text, int index, List<Color> colors, bool premultiply)
    {
        if (index + 2 >= text.Length)
            return 0;
        if (text[index + 1] == '-')
        {
            if (text[index + 2] != ']')
                return 0;
            if (colors != null && colors.Count > 1)
                colors.RemoveAt(colors.Count - 1);
            return 3;
        }
        if (index + 7 >= text.Length || text[index + 7] != ']')
            return 0;
        if (colors == null)
            return 8;
        if (!IsHexColorText(text, index + 1))
            return 0;
        Color c = ReadHexColor(text, index + 1);
        c.a = colors[colors.Count - 1].a;
        if (premultiply && c.a != 1f)
            c = Color.Lerp(transparentBlack, c, c.a);
        colors.Add(c);
        return 8;
    }

    /// Whether the six characters at offset read as a colour and write back as the same digits in
    /// upper case: that is, all six are hexadecimal digits. Checked without building strings, so
    /// that printing tagged text allocates nothing.
    public static bool IsHexColorText(string text, int offset)
    {
        if (offset < 0 || offset + 6 > text.Length)
            return false;
        for (int i = offset; i < offset + 6; ++i)
        {
            char c = text[i];
            if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
                return false;
        }
        return true;
    }

    /// The text without its colour tags ([RRGGBB] and [-]); null stays null.
    public static string RemoveColorTags(string text)
    {
        if (text == null)
            return null;
        int i = 0;
        while (i < text.Length)
        {
            int n;
            if (text[i] == '[' && (n = ReadColorTag(text, i, null, false)) > 0)
                text = text.Remove(i, n);
            else
                ++i;
        }
        return text;
    }

    /// The colour with red, green and blue multiplied by its alpha.
    public static Color PremultiplyAlpha(Color c)
    {
        if (c.a == 1f)
            return c;
        c.r *= c.a;
        c.g *= c.a;
        c.b *= c.a;
        return c;
    }
}
