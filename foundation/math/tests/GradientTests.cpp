/*
 * Checks colour gradients whose keys are stored as colour bytes with 16-bit times, where 0 to
 * 65535 stands for 0 to 1. Colour and alpha keys share one array of eight slots: the colour bytes
 * of a slot go with the colour time at that index and its alpha byte with the alpha time, so each
 * kind is set, sorted and counted without moving the other. The tests follow keys from the setters
 * into those slots, then through integer evaluation and the merged segment table. Key counts
 * written directly into the fields are covered last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/math/Gradient.h"

namespace
{
::testing::AssertionResult ColorIs(const PackedColorRGBA& c, int r, int g, int b, int a)
{
    if (c.r == r && c.g == g && c.b == b && c.a == a)
        return ::testing::AssertionSuccess();
    // The casts make the bytes print as numbers, since a stream would write 8-bit values as
    // characters.
    return ::testing::AssertionFailure() << "(" << (int)c.r << ", " << (int)c.g << ", " << (int)c.b << ", " << (int)c.a
                                         << ") is not (" << r << ", " << g << ", " << b << ", " << a << ")";
}

Gradient RedToBlue(bool fadeOut)
{
    const GradientColorKey colors[2] = { { ColorRGBAf(1, 0, 0), 0.0f }, { ColorRGBAf(0, 0, 1), 1.0f } };
    const GradientAlphaKey alphas[2] = { { 1.0f, 0.0f }, { fadeOut ? 0.0f : 1.0f, 1.0f } };
    Gradient g;
    g.SetKeys(colors, 2, alphas, 2);
    return g;
}
}  // namespace

TEST(Gradient, DefaultIsTwoOpaqueWhiteKeys)
{
    Gradient g;
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.m_NumAlphaKeys, 2);
    EXPECT_TRUE(ColorIs(g.m_Keys[0], 255, 255, 255, 255));
    EXPECT_TRUE(ColorIs(g.m_Keys[1], 255, 255, 255, 255));
    EXPECT_EQ(g.m_ColorTimes[0], 0);
    EXPECT_EQ(g.m_ColorTimes[1], 65535);
    EXPECT_EQ(g.m_AlphaTimes[0], 0);
    EXPECT_EQ(g.m_AlphaTimes[1], 65535);
    // The six unused slots are zero, alpha included, which later tests rely on when they look at
    // slot 2.
    for (int i = 2; i < 8; ++i)
    {
        EXPECT_TRUE(ColorIs(g.m_Keys[i], 0, 0, 0, 0));
        EXPECT_EQ(g.m_ColorTimes[i], 0);
        EXPECT_EQ(g.m_AlphaTimes[i], 0);
    }
}

TEST(Gradient, ColorKeysAreQuantisedClampedAndSorted)
{
    Gradient g;
    const GradientColorKey keys[3] = {
        { ColorRGBAf(1.5f, -0.2f, 0.5f, 0.0f), 0.5f },
        { ColorRGBAf(0.0f, 1.0f, 0.0f), 2.0f },
        { ColorRGBAf(0.2f, 0.4f, 0.6f), -1.0f },
    };
    // Colours and times are clamped, then rounded: 1.5 becomes 255, -0.2 becomes 0, and 0.5
    // becomes 128 as a byte and 32768 as a time. The alpha given with a colour key is ignored.
    g.SetColorKeys(keys, 3);
    EXPECT_EQ(g.m_NumColorKeys, 3);
    // Sorted: time -1 → 0, 0.5 → 32768, 2 → 65535.
    EXPECT_EQ(g.m_ColorTimes[0], 0);
    EXPECT_EQ(g.m_ColorTimes[1], 32768);
    EXPECT_EQ(g.m_ColorTimes[2], 65535);
    EXPECT_TRUE(ColorIs(g.m_Keys[0], 51, 102, 153, 255));
    EXPECT_TRUE(ColorIs(g.m_Keys[1], 255, 0, 128, 255));  // alpha bytes stay in their slots
    EXPECT_TRUE(ColorIs(g.m_Keys[2], 0, 255, 0, 0));
    EXPECT_EQ(g.m_NumAlphaKeys, 2);
}

TEST(Gradient, ColorKeySetterCutsToEightAndWidensFewerThanTwo)
{
    GradientColorKey ten[10];
    // Red rises while time falls, so array order and time order are opposite. The cut to eight
    // comes before the sort: keys 8 and 9 are dropped although their times, 0.2 and 0.1, are the
    // earliest.
    for (int i = 0; i < 10; ++i)
        ten[i] = { ColorRGBAf(i / 10.0f, 0, 0), 1.0f - i / 10.0f };
    Gradient g;
    g.SetColorKeys(ten, 10);
    ASSERT_EQ(g.m_NumColorKeys, 8);
    // Keys 0..7 by array order, then sorted by time: key 7 (time 0.3) first.
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(g.m_Keys[i].r, FloatToColorByte((7 - i) / 10.0f)) << i;
        EXPECT_EQ(g.m_ColorTimes[i], (uint16_t)((0.3f + i / 10.0f) * 65535.0f + 0.5f)) << i;
    }

    const GradientColorKey one = { ColorRGBAf(0.2f, 0.4f, 0.6f), 0.3f };
    // A single key is copied to both ends of the range and its own time of 0.3 is lost, which
    // gives a constant colour.
    g.SetColorKeys(&one, 1);
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.m_ColorTimes[0], 0);
    EXPECT_EQ(g.m_ColorTimes[1], 65535);
    EXPECT_EQ(g.m_Keys[1].r, g.m_Keys[0].r);
    EXPECT_EQ(g.m_Keys[1].g, 102);
    EXPECT_EQ(g.m_Keys[1].b, 153);

    Gradient none;
    // A count of zero or less leaves two white keys.
    none.SetColorKeys(nullptr, 0);
    EXPECT_EQ(none.m_NumColorKeys, 2);
    EXPECT_TRUE(ColorIs(none.m_Keys[1], 255, 255, 255, 255));
    none.SetColorKeys(nullptr, -3);
    EXPECT_EQ(none.m_NumColorKeys, 2);
}

TEST(Gradient, EqualTimesKeepTheirOrder)
{
    const GradientAlphaKey keys[4] = { { 0.1f, 0.5f }, { 0.2f, 0.5f }, { 0.3f, 0.0f }, { 0.4f, 0.5f } };
    Gradient g;
    g.SetAlphaKeys(keys, 4);
    ASSERT_EQ(g.m_NumAlphaKeys, 4);
    // The key at time 0 moves to the front and the three at 0.5 keep their array order, so the
    // sort has to be stable.
    const uint8_t expected[4] = { FloatToColorByte(0.3f), FloatToColorByte(0.1f), FloatToColorByte(0.2f),
                                  FloatToColorByte(0.4f) };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g.m_Keys[i].a, expected[i]) << i;
    // The colour bytes did not move with the alpha keys.
    EXPECT_TRUE(ColorIs(g.m_Keys[0], 255, 255, 255, expected[0]));
    // Slot 2 holds no colour key, so its colour bytes are still zero and only its alpha byte was
    // written.
    EXPECT_TRUE(ColorIs(g.m_Keys[2], 0, 0, 0, expected[2]));

    const GradientAlphaKey single = { 0.5f, 0.9f };
    g.SetAlphaKeys(&single, 1);
    EXPECT_EQ(g.m_NumAlphaKeys, 2);
    EXPECT_EQ(g.m_Keys[0].a, 128);
    EXPECT_EQ(g.m_Keys[1].a, 128);
    EXPECT_EQ(g.m_AlphaTimes[0], 0);
    EXPECT_EQ(g.m_AlphaTimes[1], 65535);
}

TEST(Gradient, EvaluateBlendsBracketingKeysInIntegers)
{
    const Gradient opaque = RedToBlue(false);
    const Gradient fading = RedToBlue(true);
    struct Case
    {
        // Blends are cut, not rounded: at 0.25 red is 191.25 and becomes 191, blue is 63.75 and
        // becomes 63. Times outside 0 to 1 are clamped, and a NaN time gives the first key.
        const Gradient* g;
        float t;
        int r, gr, b, a;
    } cases[] = {
        { &opaque, 0.5f, 127, 0, 127, 255 },
        { &fading, 0.25f, 191, 0, 63, 191 },
        { &fading, 0.0f, 255, 0, 0, 255 },
        { &fading, 1.0f, 0, 0, 255, 0 },
        { &fading, -3.0f, 255, 0, 0, 255 },
        { &fading, 7.0f, 0, 0, 255, 0 },
        { &fading, std::numeric_limits<float>::quiet_NaN(), 255, 0, 0, 255 },
    };
    for (const Case& c : cases)
        EXPECT_TRUE(ColorIs(GradientNEW::Evaluate(*c.g, c.t), c.r, c.gr, c.b, c.a)) << c.t;

    // Outside the first and last key the nearest key's colour.
    const GradientColorKey inner[2] = { { ColorRGBAf(0, 1, 0), 0.2f }, { ColorRGBAf(0, 0, 1), 0.8f } };
    Gradient g;
    g.SetColorKeys(inner, 2);
    EXPECT_TRUE(ColorIs(GradientNEW::Evaluate(g, 0.1f), 0, 255, 0, 255));
    EXPECT_TRUE(ColorIs(GradientNEW::Evaluate(g, 0.9f), 0, 0, 255, 255));
}

TEST(Gradient, SegmentTableOfDefaultGradient)
{
    Gradient g;
    GradientSegmentTable table;
    g.BuildSegmentTable(table);
    ASSERT_EQ(table.count, 2);
    EXPECT_EQ(table.times[0], 0u);
    EXPECT_EQ(table.times[1], 65535u);
    // The scale is a 24-bit fixed-point reciprocal of the span that ends at this entry, plus one:
    // 2^24 / 65535 = 256 in integers, and 256 + 1 = 257.
    EXPECT_EQ(table.spanScale[1], 257u);
    EXPECT_TRUE(ColorIs(table.colors[0], 255, 255, 255, 255));
    EXPECT_TRUE(ColorIs(table.colors[1], 255, 255, 255, 255));
}

TEST(Gradient, SegmentTableMergesAndSortsKeyTimes)
{
    const GradientColorKey colors[3] = {
        { ColorRGBAf(1, 0, 0), 1.0f }, { ColorRGBAf(0, 1, 0), 0.5f }, { ColorRGBAf(0, 0, 1), 0.0f } };
    const GradientAlphaKey alphas[3] = { { 1.0f, 0.0f }, { 0.0f, 0.25f }, { 1.0f, 0.5f } };
    Gradient g;
    g.SetKeys(colors, 3, alphas, 3);
    GradientSegmentTable table;
    g.BuildSegmentTable(table);
    // Colour times 0, 0.5, 1 and alpha times 0, 0.25, 0.5 share two values, which are merged, so
    // six keys give four entries.
    const uint32_t expectedTimes[4] = { 0, 16384, 32768, 65535 };
    ASSERT_EQ(table.count, 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(table.times[i], expectedTimes[i]) << i;
        EXPECT_EQ(table.colors[i], GradientNEW::Evaluate(g, expectedTimes[i] / 65535.0f)) << i;
    }
    EXPECT_EQ(table.spanScale[1], (1u << 24) / 16384 + 1);
    EXPECT_EQ(table.spanScale[2], (1u << 24) / 16384 + 1);
    EXPECT_EQ(table.spanScale[3], (1u << 24) / 32767 + 1);
    // At 0.25 there is an alpha key but no colour key, so the colour is blended halfway between
    // blue and green: 127.5 is cut to 127 in both.
    EXPECT_TRUE(ColorIs(table.colors[1], 0, 127, 127, 0));
}

TEST(Gradient, CountsFromDataAreClampedBeforeUse)
{
    Gradient g;
    g.m_NumColorKeys = 200;
    g.m_NumAlphaKeys = 255;
    EXPECT_EQ(g.GetColorKeyCount(), 8);
    EXPECT_EQ(g.GetAlphaKeyCount(), 8);
    GradientSegmentTable table;
    g.BuildSegmentTable(table);  // reads eight slots of each kind, never beyond
    // Eight colour times and eight alpha times give at most 16 entries, even if none coincide.
    EXPECT_LE(table.count, 16);
    GradientNEW::Evaluate(g, 0.5f);

    g.RepairKeyCounts();
    EXPECT_EQ(g.m_NumColorKeys, 8);
    EXPECT_EQ(g.m_NumAlphaKeys, 8);

    Gradient low;
    // With too few keys of either kind, repair copies slot 0 into slot 1, alpha byte included, and
    // spreads the times over the full range. The stored time of 500 is therefore replaced by 0.
    low.m_Keys[0] = PackedColorRGBA(10, 20, 30, 40);
    low.m_ColorTimes[0] = 500;
    low.m_NumColorKeys = 1;
    low.m_NumAlphaKeys = 0;
    low.RepairKeyCounts();
    EXPECT_EQ(low.m_NumColorKeys, 2);
    EXPECT_EQ(low.m_NumAlphaKeys, 2);
    EXPECT_TRUE(ColorIs(low.m_Keys[1], 10, 20, 30, 40));
    EXPECT_EQ(low.m_ColorTimes[0], 0);
    EXPECT_EQ(low.m_ColorTimes[1], 65535);
    EXPECT_EQ(low.m_AlphaTimes[1], 65535);

    // Below two keys no bracket exists: those bytes stay 255.
    Gradient unrepaired;
    unrepaired.m_Keys[0] = unrepaired.m_Keys[1] = PackedColorRGBA(1, 2, 3, 4);
    unrepaired.m_NumColorKeys = 1;
    // Alpha is still 4 because the default count of two alpha keys was left alone, and both keys
    // hold 4.
    EXPECT_TRUE(ColorIs(GradientNEW::Evaluate(unrepaired, 0.5f), 255, 255, 255, 4));
}
