using QuarnEngine;

/// The kit's pure functions: scalars and indices, hexadecimal digits and packed colours, pixel and
/// texture rectangles, containment offsets, the half-pixel correction, the frame-rate independent
/// springs, and widget corners and bounding boxes in world space or in the space of another
/// transform. All arithmetic is single precision; rounding is the engine's (halves to even).
public static partial class UIKitMath
{
    /// from * (1 - factor) + to * factor, with factor not clamped, so values outside 0..1 reach
    /// beyond the ends.
    public static float LerpUnclamped(float from, float to, float factor)
    {
        return from * (1f - factor) + to * factor;
    }

    /// The value kept within 0..1, NaN as 0: for fractions a control stores and lays out with.
    public static float ClampFraction(float value)
    {
        return float.IsNaN(value) ? 0f : Mathf.Clamp01(value);
    }

    /// The index kept within 0..count - 1 (a negative index gives 0; a count of 0 gives -1 for any
    /// other index).
    public static int ClampIndexToCount(int index, int count)
    {
        if (index < 0)
            return 0;
        return index < count ? index : count - 1;
    }

    /// The index wrapped into 0..count - 1, negative ones from the end; 0 when count is below 1.
    public static int WrapIndexToCount(int index, int count)
    {
        if (count < 1)
            return 0;
        index %= count;
        if (index < 0)
            index += count;
        return index;
    }

    /// Brings an angle into [-180, 180]: a value above 180 lands in (-180, 180] and one below -180 in
    /// [-180, 180), as taking off or adding whole turns one at a time would leave them. The remainder
    /// of a division by 360 is exact in floating point at any magnitude (a product such as
    /// 360 * round(x / 360) is not once x is large), and the one step of 360 after it is exact as
    /// well. NaN and the infinities have no place on the circle and come back unchanged, so the
    /// caller still sees the bad value instead of a made-up angle.
    public static float NormalizeAngle(float degrees)
    {
        if (degrees >= -180f && degrees <= 180f)
            return degrees;
        if (float.IsNaN(degrees) || float.IsInfinity(degrees))
            return degrees;
        float r = degrees % 360f;
        if (r == 0f)
            return 0f;  // whole turns: +0 from either side, as adding turns to a negative value gives
        if (r > 180f)
            r -= 360f;
        else if (r < -180f)
            r += 360f;
        return r;
    }

    /// The value minus its floor: in [0, 1) for negative values too.
    public static float FractionalPart(float value)
    {
        return value - Mathf.FloorToInt(value);
    }

    /// The value of a hexadecimal digit, either case; 15 for any other character.
    public static int HexDigitValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return 15;
    }

    /// The upper-case hexadecimal digit of a value 0 to 15; 'F' for a larger one.
    public static char HexDigitChar(int value)
    {
        if (value > 15)
            return 'F';
        if (value >= 10)
            return (char)('A' + value - 10);
        return (char)('0' + value);
    }

    /// The low 24 bits of the value as six upper-case hexadecimal digits (RRGGBB for a packed
    /// colour shifted right by 8).
    public static string FormatHex24(int value)
    {
        return (value & 0xFFFFFF).ToString(UIKitNames.Hex24Format, System.Globalization.CultureInfo.InvariantCulture);
    }

    /// The colour packed as 0xRRGGBBAA, each channel rounded from 0..1 to 0..255.
    public static int ColorToPackedInt(Color c)
    {
        return (Mathf.RoundToInt(c.r * 255f) << 24) | (Mathf.RoundToInt(c.g * 255f) << 16)
             | (Mathf.RoundToInt(c.b * 255f) << 8) | Mathf.RoundToInt(c.a * 255f);
    }

    /// The colour of a 0xRRGGBBAA value, each byte read as 0..255 over 255.
    public static Color PackedIntToColor(int value)
    {
        const float f = 1f / 255f;
        return new Color(((value >> 24) & 255) * f, ((value >> 16) & 255) * f, ((value >> 8) & 255) * f, (value & 255) * f);
    }

    /// The colour of an unsigned 0xRRGGBBAA value.
    public static Color UnsignedToColor(uint value)
    {
        return PackedIntToColor(unchecked((int)value));
    }

    /// The low bits of the value as 0s and 1s, highest first, with a space before bits 24, 16 and
    /// 8.
    public static string FormatBinary(int value, int bits)
    {
        System.Text.StringBuilder text = new System.Text.StringBuilder();
        for (int i = bits; i >= 1; --i)
        {
            if (i == 24 || i == 16 || i == 8)
                text.Append(UIKitNames.BinaryGroupSeparator);
            text.Append(((value >> ((i - 1) & 31)) & 1) != 0 ? '1' : '0');
        }
        return text.ToString();
    }

    /// A pixel rectangle of a width x height texture as a texture rectangle; unchanged when either
    /// size is 0. Pixel rectangles have their origin at the texture's top-left with y down; texture
    /// rectangles at the bottom-left with y up, in 0..1.
    public static Rect PixelRectToUV(Rect pixels, int width, int height)
    {
        if (width == 0 || height == 0)
            return pixels;
        return Edges(pixels.xMin / width, pixels.xMax / width, 1f - pixels.yMax / height, 1f - pixels.yMin / height);
    }

    /// A texture rectangle (0..1, y up) as a pixel rectangle (top-left origin, y down) of a width x
    /// height texture, its edges rounded when round is set.
    public static Rect UVRectToPixels(Rect uv, int width, int height, bool round)
    {
        float x0 = uv.xMin * width, x1 = uv.xMax * width;
        float y0 = (1f - uv.yMax) * height, y1 = (1f - uv.yMin) * height;
        if (round)
        {
            x0 = Mathf.RoundToInt(x0);
            x1 = Mathf.RoundToInt(x1);
            y0 = Mathf.RoundToInt(y0);
            y1 = Mathf.RoundToInt(y1);
        }
        return Edges(x0, x1, y0, y1);
    }

    /// The rectangle with each edge rounded to the nearest whole number (halves to even).
    public static Rect RoundRectEdges(Rect r)
    {
        return Edges(Mathf.RoundToInt(r.xMin), Mathf.RoundToInt(r.xMax), Mathf.RoundToInt(r.yMin), Mathf.RoundToInt(r.yMax));
    }

    /// A texture rectangle moved onto whole pixels of a width x height texture.
    public static Rect RoundUVRectToPixels(Rect uv, int width, int height)
    {
        return PixelRectToUV(RoundRectEdges(UVRectToPixels(uv, width, height, true)), width, height);
    }

    static Rect Edges(float xMin, float xMax, float yMin, float yMax)
    {
        return new Rect(xMin, yMin, xMax - xMin, yMax - yMin);
    }

    /// The move that brings the rectangle minRect..maxRect inside the area minArea..maxArea (or,
    /// for a rectangle larger than the area, brings the area inside it); zero when it already fits.
    public static Vector2 OffsetToKeepInside(Vector2 minRect, Vector2 maxRect, Vector2 minArea, Vector2 maxArea)
    {
        return new Vector2(AxisOffset(minRect.x, maxRect.x, minArea.x, maxArea.x),
                           AxisOffset(minRect.y, maxRect.y, minArea.y, maxArea.y));
    }

    static float AxisOffset(float minRect, float maxRect, float minArea, float maxArea)
    {
        float contentSize = maxRect - minRect, areaSize = maxArea - minArea;
        if (areaSize < contentSize)
        {
            float d = contentSize - areaSize;
            minArea -= d;
            maxArea += d;
        }
        float offset = 0f;
        if (minRect < minArea)
            offset += minArea - minRect;
        if (maxRect > maxArea)
            offset -= maxRect - maxArea;
        return offset;
    }

    static bool CorrectsHalfPixels()
    {
        int code = (int)Application.platform;
        return code == 2 || code == 5 || code == 7 || code == 10;
    }

    /// The position moved half a pixel left and up on the platforms that need the correction; this
    /// player reports none of them, so it comes back unchanged.
    public static Vector3 AddHalfPixelOffset(Vector3 position)
    {
        if (CorrectsHalfPixels())
        {
            position.x -= 0.5f;
            position.y += 0.5f;
        }
        return position;
    }

    /// The position moved half a pixel left and up, per axis only where the scale is even, on the
    /// platforms that need the correction; this player reports none of them, so it comes back
    /// unchanged.
    public static Vector3 AddHalfPixelOffset(Vector3 position, Vector3 scale)
    {
        if (CorrectsHalfPixels())
        {
            if (IsEven(scale.x))
                position.x -= 0.5f;
            if (IsEven(scale.y))
                position.y += 0.5f;
        }
        return position;
    }

    static bool IsEven(float s)
    {
        return Mathf.RoundToInt(s) == 2 * Mathf.RoundToInt(s * 0.5f);
    }

    // Springs: every step is cut into whole one-millisecond sub-steps (at most 1000), each applying
    // the same per-millisecond rule, so the result does not depend on how time is split into frames.
    static int SubSteps(float deltaTime)
    {
        if (deltaTime > 1f)
            deltaTime = 1f;
        return Mathf.RoundToInt(deltaTime * 1000f);
    }

    /// The share (0..1) of the remaining distance a spring of this strength covers in deltaTime
    /// seconds (at most 1), stepping in whole milliseconds that each close strength thousandths.
    public static float SpringFactor(float strength, float deltaTime)
    {
        int n = SubSteps(deltaTime);
        float f = 0.001f * strength, factor = 0f;
        for (int i = 0; i < n; ++i)
            factor = Mathf.Lerp(factor, 1f, f);
        return factor;
    }

    /// from moved toward to by a spring of this strength over deltaTime seconds (at most 1), in
    /// whole-millisecond steps that each close strength thousandths of the distance.
    public static float SpringStep(float from, float to, float strength, float deltaTime)
    {
        int n = SubSteps(deltaTime);
        float f = 0.001f * strength;
        for (int i = 0; i < n; ++i)
            from = Mathf.Lerp(from, to, f);
        return from;
    }

    /// from moved toward to by the spring's share of the distance over deltaTime seconds (see
    /// SpringFactor).
    public static Vector2 SpringStep(Vector2 from, Vector2 to, float strength, float deltaTime)
    {
        return Vector2.Lerp(from, to, SpringFactor(strength, deltaTime));
    }

    /// from moved toward to by the spring's share of the distance over deltaTime seconds (see
    /// SpringFactor).
    public static Vector3 SpringStep(Vector3 from, Vector3 to, float strength, float deltaTime)
    {
        return Vector3.Lerp(from, to, SpringFactor(strength, deltaTime));
    }

    /// from turned toward to by the spring's share of the angle over deltaTime seconds (see
    /// SpringFactor).
    public static Quaternion SpringStep(Quaternion from, Quaternion to, float strength, float deltaTime)
    {
        return Quaternion.Slerp(from, to, SpringFactor(strength, deltaTime));
    }

    /// Slows the velocity by strength thousandths each millisecond of deltaTime (at most 1 second)
    /// and returns the distance it covers meanwhile, 0.06 of the velocity per millisecond.
    public static Vector3 DampenVelocity(ref Vector3 velocity, float strength, float deltaTime)
    {
        int n = SubSteps(deltaTime);
        float d = 1f - strength * 0.001f;
        Vector3 offset = Vector3.zero;
        for (int i = 0; i < n; ++i)
        {
            offset += velocity * 0.06f;
            velocity = velocity * d;
        }
        return offset;
    }

    /// The 2D form of DampenVelocity: slows the velocity and returns the distance covered.
    public static Vector2 DampenVelocity(ref Vector2 velocity, float strength, float deltaTime)
    {
        Vector3 v = velocity;
        Vector2 offset = DampenVelocity(ref v, strength, deltaTime);
        velocity = v;
        return offset;
    }

    /// The angle from turned toward to by the shorter way, at most maxAngle degrees.
    public static float StepAngleTowards(float from, float to, float maxAngle)
    {
        float diff = NormalizeAngle(to - from);
        if (maxAngle < Mathf.Abs(diff))
            diff = maxAngle * Mathf.Sign(diff);
        return from + diff;
    }
}
