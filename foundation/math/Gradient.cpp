/*
 * Stores a gradient as 8-bit colours with 16-bit key times and evaluates it in integer arithmetic.
 * Colour keys and alpha keys are independent lists that share the m_Keys slots: r, g and b belong
 * to the colour key of that index, a to the alpha key. The setters quantise, sort and then widen a
 * list shorter than two keys, because evaluation skips such lists. BuildSegmentTable merges both
 * time lists and samples GradientNEW::Evaluate at each distinct time.
 */
#include "foundation/math/Gradient.h"

#include <utility>

namespace
{
// A key time as 16 bits: negative (and NaN) gives 0, above 1 gives 65535, otherwise
// t·65535 + 0.5 truncated.
inline uint16_t QuantiseTime(float t)
{
    const float v = t > 0.0f ? t : 0.0f;
    return v > 1.0f ? (uint16_t)65535 : (uint16_t)(v * 65535.0f + 0.5f);
}

// Gnome sort of n slots by time; swap(i, j) exchanges whatever belongs to a slot. Equal times keep
// their order.
template <typename Time, typename Swap>
void GnomeSort(Time* times, int n, Swap swap)
{
    // After a swap it steps back to compare the moved time with its new left neighbour. For 3, 1,
    // 2 the array becomes 1, 3, 2 and then 1, 2, 3. The strict > below is what keeps equal times
    // in order.
    int i = 0;
    while (i + 1 < n)
    {
        if (times[i] > times[i + 1])
        {
            std::swap(times[i], times[i + 1]);
            swap(i, i + 1);
            if (i > 0)
                --i;
            else
                ++i;
        }
        else
        {
            ++i;
        }
    }
}

// floor(a / b) for b > 0.
inline int64_t FloorDiv(int64_t a, int64_t b)
{
    // Integer division truncates toward zero: -7 / 2 gives -3 with remainder -1, so one is
    // subtracted to reach -4.
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The blend weight 0..256 of time t between key times t0 and t1.
inline int64_t BracketWeight(int64_t t, int64_t t0, int64_t t1)
{
    int64_t d = t1 - t0;
    if (d <= 0)
        d = 1;
    // At t1 the quotient is 65536 and the weight exactly 256, so the right key's colour is reached
    // in full. For t = 16384 between 0 and 65535 the weight is 64, a quarter.
    const int64_t f = FloorDiv((t - t0) * 65536, d);
    return f >> 8;  // floor(f / 256)
}

inline uint8_t BlendByte(int c0, int c1, int64_t w)
{
    // The shift rounds down in both directions: at weight 64, 0 to 255 gives 63, while 255 to 0
    // gives 255 - 64 = 191.
    return (uint8_t)(c0 + (((int64_t)(c1 - c0) * w) >> 8));
}

inline int64_t Clamp(int64_t v, int64_t lo, int64_t hi)
{
    if (v < lo)
        v = lo;
    if (v > hi)
        v = hi;
    return v;
}
}  // namespace

Gradient::Gradient()
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        m_Keys[i] = PackedColorRGBA(0, 0, 0, 0);
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_Keys[0] = PackedColorRGBA(255, 255, 255, 255);
    m_Keys[1] = PackedColorRGBA(255, 255, 255, 255);
    m_ColorTimes[1] = 65535;
    m_AlphaTimes[1] = 65535;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

// Makes the colour constant over the whole range by copying slot 0 to slot 1, whatever time the
// single key had. With no keys given, slot 0 still holds its earlier colour, and that is what
// spreads. Alpha is left alone.
void Gradient::WidenColorKeys()
{
    m_NumColorKeys = 2;
    m_Keys[1].r = m_Keys[0].r;
    m_Keys[1].g = m_Keys[0].g;
    m_Keys[1].b = m_Keys[0].b;
    m_ColorTimes[0] = 0;
    m_ColorTimes[1] = 65535;
}

void Gradient::WidenAlphaKeys()
{
    m_NumAlphaKeys = 2;
    m_Keys[1].a = m_Keys[0].a;
    m_AlphaTimes[0] = 0;
    m_AlphaTimes[1] = 65535;
}

void Gradient::SetColorKeys(const GradientColorKey* keys, int count)
{
    // Surplus keys are dropped in input order, before sorting, so they need not be the latest
    // ones.
    const int n = count < 0 ? 0 : count > kMaxKeys ? kMaxKeys : count;
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].r = FloatToColorByte(keys[i].color.r);
        m_Keys[i].g = FloatToColorByte(keys[i].color.g);
        m_Keys[i].b = FloatToColorByte(keys[i].color.b);
        m_ColorTimes[i] = QuantiseTime(keys[i].time);
    }
    m_NumColorKeys = (uint8_t)n;

    // Swaps the three colour channels one by one; exchanging whole slots would shuffle the alpha
    // keys as well.
    GnomeSort(m_ColorTimes, n, [this](int a, int b) {
        std::swap(m_Keys[a].r, m_Keys[b].r);
        std::swap(m_Keys[a].g, m_Keys[b].g);
        std::swap(m_Keys[a].b, m_Keys[b].b);
    });

    if (n < 2)
        WidenColorKeys();
}

void Gradient::SetAlphaKeys(const GradientAlphaKey* keys, int count)
{
    const int n = count < 0 ? 0 : count > kMaxKeys ? kMaxKeys : count;
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].a = FloatToColorByte(keys[i].alpha);
        m_AlphaTimes[i] = QuantiseTime(keys[i].time);
    }
    m_NumAlphaKeys = (uint8_t)n;

    GnomeSort(m_AlphaTimes, n, [this](int a, int b) { std::swap(m_Keys[a].a, m_Keys[b].a); });

    if (n < 2)
        WidenAlphaKeys();
}

void Gradient::SetKeys(const GradientColorKey* colorKeys, int colorCount, const GradientAlphaKey* alphaKeys,
                       int alphaCount)
{
    SetColorKeys(colorKeys, colorCount);
    SetAlphaKeys(alphaKeys, alphaCount);
}

void Gradient::RepairKeyCounts()
{
    // Counts are capped before the short lists are widened. Key times are not sorted here.
    if (m_NumColorKeys > kMaxKeys)
        m_NumColorKeys = kMaxKeys;
    if (m_NumAlphaKeys > kMaxKeys)
        m_NumAlphaKeys = kMaxKeys;
    if (m_NumColorKeys < 2)
        WidenColorKeys();
    if (m_NumAlphaKeys < 2)
        WidenAlphaKeys();
}

void Gradient::BuildSegmentTable(GradientSegmentTable& out) const
{
    const int colorCount = GetColorKeyCount();
    const int alphaCount = GetAlphaKeyCount();
    int n = 0;
    for (int i = 0; i < colorCount; ++i)
        out.times[n++] = m_ColorTimes[i];
    for (int i = 0; i < alphaCount; ++i)
        out.times[n++] = m_AlphaTimes[i];

    // Drop duplicates by moving the last time into their place.
    for (int j = 0; j + 1 < n; ++j)
    {
        // After a swap, l stays put because the time just moved in has not been compared yet.
        // Times 0, 65535, 0, 65535 shrink to 0, 65535.
        for (int l = j + 1; l < n;)
        {
            if (out.times[l] == out.times[j])
            {
                std::swap(out.times[l], out.times[n - 1]);
                --n;
            }
            else
            {
                ++l;
            }
        }
    }

    GnomeSort(out.times, n, [](int, int) {});

    for (int i = 0; i < n; ++i)
        out.colors[i] = GradientNEW::Evaluate(*this, (float)out.times[i] / 65535.0f);

    out.count = n;
    for (int i = 1; i < n; ++i)
    {
        const uint32_t span = out.times[i] - out.times[i - 1];
        // A reciprocal with 24 fractional bits; the added 1 makes span · scale reach 2^24 despite
        // the truncation. For span 65535 it is 257, and 257 · 65535 = 16842495, whereas 256 would
        // fall short of 16777216. Entry 0 is not written, as no span ends there.
        out.spanScale[i] = (1u << 24) / (span != 0 ? span : 1u) + 1u;
    }
}

PackedColorRGBA GradientNEW::Evaluate(const Gradient& gradient, float t)
{
    const float clamped = t > 0.0f ? t : 0.0f;
    const int64_t time = clamped > 1.0f ? 65535 : (int64_t)(clamped * 65535.0f + 0.5f);

    PackedColorRGBA result(255, 255, 255, 255);

    const int colorCount = gradient.GetColorKeyCount();
    if (colorCount >= 2)
    {
        const uint16_t* times = gradient.m_ColorTimes;
        // Holding the time between the first and last key extends the end colours outwards and
        // ensures that, with sorted times, some bracket matches.
        const int64_t tc = Clamp(time, times[0], times[colorCount - 1]);
        for (int i = 1; i < colorCount; ++i)
        {
            // A time equal to a key takes the bracket on its left. With two keys at 32768, that
            // time shows the earlier one and 32769 already blends from the later one, a hard step.
            if (tc <= times[i])
            {
                const int64_t w = BracketWeight(tc, times[i - 1], times[i]);
                const PackedColorRGBA& c0 = gradient.m_Keys[i - 1];
                const PackedColorRGBA& c1 = gradient.m_Keys[i];
                // The alpha blended here follows the colour key times and is provisional: the
                // alpha pass must come second to overwrite it.
                for (int k = 0; k < 4; ++k)
                    result[k] = BlendByte(c0[k], c1[k], w);
                break;
            }
        }
    }

    const int alphaCount = gradient.GetAlphaKeyCount();
    if (alphaCount >= 2)
    {
        const uint16_t* times = gradient.m_AlphaTimes;
        const int64_t ta = Clamp(time, times[0], times[alphaCount - 1]);
        for (int j = 1; j < alphaCount; ++j)
        {
            if (ta <= times[j])
            {
                const int64_t w = BracketWeight(ta, times[j - 1], times[j]);
                result.a = BlendByte(gradient.m_Keys[j - 1].a, gradient.m_Keys[j].a, w);
                break;
            }
        }
    }
    return result;
}
