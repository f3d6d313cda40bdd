#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/serialize/TypeTree.h"
#include "core/serialize/TypeTreeTransfer.h"
#include "foundation/Crc32.h"
#include "particles/MinMaxCurve.h"
#include "particles/ParticleRandom.h"
#include "particles/tests/ParticleTestSupport.h"

namespace
{
// One line per node: indentation, "name (type) size flags", "[]" for arrays, the version when not 1.
void AppendShape(const TypeTree& node, int depth, std::string& out)
{
    char flags[32];
    std::snprintf(flags, sizeof(flags), "0x%x", node.m_MetaFlag);
    out += std::string((size_t)depth * 2, ' ') + node.m_Name.c_str() + " (" + node.m_Type.c_str() + ") " +
           std::to_string(node.m_ByteSize) + " " + flags + (node.m_IsArray ? " []" : "") +
           (node.m_Version != 1 ? " v" + std::to_string(node.m_Version) : "") + "\n";
    for (const TypeTree& child : node.m_Children)
        AppendShape(child, depth + 1, out);
}

AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    for (const Keyframe& key : keys)
        curve.AddKey(key);
    return curve;
}

MinMaxCurve CurveMode(const AnimationCurve& curve, float scalar = 1.0f)
{
    MinMaxCurve value;
    value.minMaxState = kMMCCurve;
    value.maxCurve = curve;
    value.scalar = scalar;
    value.isOptimized = value.BuildOptimizedForm();
    return value;
}
}  // namespace

TEST(ParticleRandom, SeedsAndFirstValues)
{
    XorShift128 random(4920);
    EXPECT_EQ(random.Get(), 963391810u);
    EXPECT_FLOAT_EQ(XorShift128::ToFloat(963391810u), 0.845253348f);
    EXPECT_FLOAT_EQ(RandomFromSeed(4900, 20), 0.845253348f);

    XorShift128 zero;
    EXPECT_EQ(zero.x, 0u);
    EXPECT_EQ(zero.y, 1u);
    EXPECT_EQ(zero.z, 0x6C078966u);
    EXPECT_EQ(zero.w, 0x714ACB3Fu);

    ResetAutomaticParticleSeedForTests();
    EXPECT_EQ(NextAutomaticParticleSeed(), 4920u);
    EXPECT_EQ(NextAutomaticParticleSeed(), 4921u);
    ResetAutomaticParticleSeedForTests();
}

TEST(MinMaxCurve, ThreeKeyCurveUsesItsSecondSegmentAfterTheMiddleKey)
{
    AnimationCurve curve = MakeCurve({Keyframe(0.0f, 0.0f, 0.0f, 2.0f), Keyframe(0.3f, 1.0f, -1.0f, -1.0f),
                                      Keyframe(1.0f, 0.5f, 0.5f, 0.0f)});
    TwoSegmentPolynomial form;
    ASSERT_TRUE(form.Build(curve, 1.0f));
    EXPECT_FLOAT_EQ(form.splitTime, 0.3f);
    float span[4];
    curve.GetSpanPolynomial(span, 1, 2, 0.0f);
    for (float t : {0.31f, 0.6f, 1.0f})
        EXPECT_FLOAT_EQ(form.Evaluate(t), TwoSegmentPolynomial::Horner(span, t - 0.3f)) << t;
    EXPECT_NEAR(form.Evaluate(0.3f), 1.0f, 1e-6f);
}

TEST(MinMaxCurve, WhichCurvesFitTheFastForms)
{
    struct Case
    {
        std::vector<float> times;
        bool twoSegment;
        bool segmented;
        int segments;
    };
    const Case cases[] = {
        {{0.00005f, 1.0f}, true, true, 2},
        {{0.01f, 1.0f}, false, true, 2},
        {{0.0f, 0.2f, 0.6f, 1.0f}, false, true, 3},
        {{0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f}, false, false, 9},
        {{0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 1.0f}, false, true, 8},
        {{}, true, true, 1},
    };
    for (const Case& c : cases)
    {
        AnimationCurve curve;
        for (float t : c.times)
            curve.AddKey(Keyframe(t, t * 2.0f));
        MinMaxCurve value = CurveMode(curve);
        EXPECT_EQ(value.isOptimized, c.twoSegment) << c.times.size() << " keys from " << (c.times.empty() ? 0 : c.times[0]);
        EXPECT_EQ(value.FitsSegmentedForm(), c.segmented) << c.times.size();
        EXPECT_EQ(CountCurveSegments(curve), c.segments) << c.times.size();
    }

    // The segmented form of a curve starting at 0.01 holds the first key's value before it.
    AnimationCurve late = MakeCurve({Keyframe(0.01f, 3.0f), Keyframe(1.0f, 5.0f)});
    SegmentedPolynomial segmented;
    ASSERT_TRUE(segmented.Build(late, 2.0f));
    EXPECT_EQ(segmented.segmentCount, 2);
    EXPECT_FLOAT_EQ(segmented.Evaluate(0.005f), 6.0f);
    EXPECT_FLOAT_EQ(segmented.Evaluate(1.0f), 10.0f);
}

TEST(MinMaxCurve, FastFormsMatchTheKeyedCurve)
{
    XorShift128 random(77);
    auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * random.GetFloat(); };
    // The draws are made one statement each: the order in which a call's arguments are evaluated
    // differs between compilers, and would give each compiler other curves.
    auto key = [&](float time) {
        const float value = uniform(-1, 1);
        const float inSlope = uniform(-2, 2);
        const float outSlope = uniform(-2, 2);
        return Keyframe(time, value, inSlope, outSlope);
    };
    // Both sides evaluate the same Hermite cubics in float and agree exactly inside a span; at a
    // key the keyed curve gives the key's own value (or the next span's start) where the fast form
    // gives the cubic's end. The two then differ by the cubic's rounding: its coefficients carry
    // a few float steps of each term, and Horner's rule adds up to three float steps of the sum
    // of the terms' sizes. So the difference is measured against that sum, not in absolute terms.
    float worst = 0.0f;
    for (int i = 0; i < 1000; ++i)
    {
        AnimationCurve curve;
        curve.AddKey(key(0.0f));
        if (i % 2)
        {
            const float middle = uniform(0.05f, 0.95f);
            curve.AddKey(key(middle));
        }
        curve.AddKey(key(1.0f));
        MinMaxCurve value = CurveMode(curve);
        ASSERT_TRUE(value.isOptimized);
        for (int k = 0; k <= 20; ++k)
        {
            const float t = k / 20.0f;
            // The span the fast form evaluates at t: the first one up to and with the middle key.
            const int lhs = curve.GetKeyCount() == 3 && t > curve.GetKey(1).time ? 1 : 0;
            float span[4];
            curve.GetSpanPolynomial(span, lhs, lhs + 1, 0.0f);
            const float x = t - curve.GetKey(lhs).time;
            const float terms =
                std::fabs(span[0]) * x * x * x + std::fabs(span[1]) * x * x + std::fabs(span[2]) * x + std::fabs(span[3]);
            worst = std::max(worst, std::fabs(value.Evaluate(t, 0.3f) - curve.Evaluate(t)) / terms);
        }
    }
    EXPECT_LE(worst, 4.0f * FLT_EPSILON);
}

TEST(MinMaxCurve, ModesAndScalar)
{
    MinMaxCurve value;
    value.scalar = 4.0f;
    EXPECT_EQ(value.Evaluate(0.7f, 0.9f), 4.0f);  // mode 0 ignores t and r

    value.minMaxState = kMMCTwoConstants;
    value.maxCurve = MakeCurve({Keyframe(0.0f, 3.0f), Keyframe(1.0f, 9.0f)});
    value.minCurve = MakeCurve({Keyframe(0.0f, 1.0f), Keyframe(1.0f, 9.0f)});
    EXPECT_FLOAT_EQ(value.Evaluate(0.5f, 0.25f), 4.0f * (0.75f * 1.0f + 0.25f * 3.0f));

    // Mode 1 ignores r; mode 2 blends both curves, through the fast form or the keys alike.
    value.minMaxState = kMMCCurve;
    value.isOptimized = value.BuildOptimizedForm();
    EXPECT_FLOAT_EQ(value.Evaluate(0.5f, 0.0f), value.Evaluate(0.5f, 1.0f));
    value.minMaxState = kMMCTwoCurves;
    value.isOptimized = value.BuildOptimizedForm();
    const float fast = value.Evaluate(0.5f, 0.25f);
    value.isOptimized = false;
    EXPECT_NEAR(value.Evaluate(0.5f, 0.25f), fast, 1e-5f);
    EXPECT_NEAR(fast, 4.0f * (0.25f * 6.0f + 0.75f * 5.0f), 1e-5f);

    // A new scalar rebuilds the forms.
    value.isOptimized = true;
    value.SetScalar(1.0f);
    EXPECT_NEAR(value.Evaluate(0.5f, 0.25f), 0.25f * 6.0f + 0.75f * 5.0f, 1e-5f);
}

TEST(MinMaxCurve, RangesIncludeTheHumpAndTheIntegrals)
{
    // Zero at both ends, a peak of 1 at t = 0.5.
    MinMaxCurve hump = CurveMode(MakeCurve({Keyframe(0.0f, 0.0f, 4.0f, 4.0f), Keyframe(1.0f, 0.0f, -4.0f, -4.0f)}));
    std::pair<float, float> range = hump.GetRange();
    EXPECT_FLOAT_EQ(range.first, 0.0f);
    EXPECT_NEAR(range.second, 1.0f, 1e-6f);

    // A negative scalar turns the range over.
    hump.SetScalar(-2.0f);
    range = hump.GetRange();
    EXPECT_FLOAT_EQ(range.first, 0.0f);
    EXPECT_NEAR(range.second, -2.0f, 1e-5f);

    // v(t) = 1 - 2t: integral t - t^2 peaks at 0.25 (t = 0.5), ends at 0; the double integral
    // t^2/2 - t^3/3 ends at 1/6. The fast and the segmented forms agree.
    MinMaxCurve line = CurveMode(MakeCurve({Keyframe(0.0f, 1.0f, -2.0f, -2.0f), Keyframe(1.0f, -1.0f, -2.0f, -2.0f)}));
    // The segmented form's last segment reaches 1.01, a little past the curve's end.
    for (bool optimized : {true, false})
    {
        line.isOptimized = optimized;
        const float slack = optimized ? 1e-5f : 0.011f;
        const std::pair<float, float> integral = line.GetIntegralRange();
        EXPECT_NEAR(integral.first, 0.0f, slack) << optimized;
        EXPECT_NEAR(integral.second, 0.25f, 1e-5f) << optimized;
        const std::pair<float, float> twice = line.GetDoubleIntegralRange();
        EXPECT_NEAR(twice.first, 0.0f, 1e-5f) << optimized;
        EXPECT_NEAR(twice.second, 1.0f / 6.0f, 1e-5f) << optimized;
    }

    // Three-key forms carry the integral across the split: v = 1 on [0, 0.5], then down to 0.
    AnimationCurve steps = MakeCurve({Keyframe(0.0f, 1.0f), Keyframe(0.5f, 1.0f), Keyframe(1.0f, 1.0f)});
    TwoSegmentPolynomial form;
    ASSERT_TRUE(form.Build(steps, 3.0f));
    TwoSegmentPolynomial twice = form;
    form.Integrate();
    EXPECT_NEAR(form.EvaluateIntegral(0.8f), 2.4f, 1e-5f);
    twice.DoubleIntegrate();
    EXPECT_NEAR(twice.EvaluateDoubleIntegral(0.8f), 1.5f * 0.64f, 1e-5f);
    SegmentedPolynomial segmented;
    segmented.Build(steps, 3.0f);
    segmented.DoubleIntegrate();
    EXPECT_NEAR(segmented.EvaluateDoubleIntegral(0.8f), 1.5f * 0.64f, 1e-5f);
}

TEST(MinMaxCurve, SolveCubicRoots)
{
    float roots[3];
    ASSERT_EQ(SolveCubic(1.0f, -6.0f, 11.0f, -6.0f, roots), 3);  // (x-1)(x-2)(x-3)
    std::sort(roots, roots + 3);
    EXPECT_NEAR(roots[0], 1.0f, 1e-4f);
    EXPECT_NEAR(roots[1], 2.0f, 1e-4f);
    EXPECT_NEAR(roots[2], 3.0f, 1e-4f);
    ASSERT_EQ(SolveCubic(1.0f, 0.0f, 1.0f, -2.0f, roots), 1);  // x^3 + x - 2, one real root
    EXPECT_NEAR(roots[0], 1.0f, 1e-5f);
    EXPECT_EQ(SolveCubic(0.0f, 1.0f, 0.0f, 1.0f, roots), 0);  // x^2 + 1
    ASSERT_EQ(SolveCubic(0.0f, 0.0f, 2.0f, -1.0f, roots), 1);  // linear
    EXPECT_FLOAT_EQ(roots[0], 0.5f);

    const std::pair<float, float> unit = RangeToUnitScaleOffset(2.0f, 6.0f);
    EXPECT_FLOAT_EQ(2.0f * unit.first + unit.second, 0.0f);
    EXPECT_FLOAT_EQ(6.0f * unit.first + unit.second, 1.0f);
}

TEST(MinMaxGradient, ModesAndBlend)
{
    MinMaxGradient gradient;
    gradient.minColor = PackedColorRGBA(10, 200, 30, 0);
    gradient.maxColor = PackedColorRGBA(250, 20, 30, 255);
    EXPECT_EQ(gradient.Evaluate(0.5f, 100), gradient.maxColor);
    gradient.minMaxState = kMMGRandomBetweenTwoColors;
    EXPECT_EQ(gradient.Evaluate(0.5f, 0), gradient.minColor);
    EXPECT_EQ(gradient.Evaluate(0.5f, 255), PackedColorRGBA(249, 20, 30, 254));
    EXPECT_EQ(gradient.Evaluate(0.5f, 128), PackedColorRGBA(130, 110, 30, 127));

    GradientColorKey keys[2] = {{ColorRGBAf(0, 0, 0, 1), 0.0f}, {ColorRGBAf(1, 1, 1, 1), 1.0f}};
    GradientAlphaKey alphas[2] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
    gradient.maxGradient.SetKeys(keys, 2, alphas, 2);
    gradient.minMaxState = kMMGGradient;
    EXPECT_EQ(gradient.Evaluate(1.0f, 0), PackedColorRGBA(255, 255, 255, 255));
    // Mode 3 and unknown modes blend the two gradients; the default minimum is opaque white.
    gradient.minMaxState = 7;
    EXPECT_EQ(gradient.Evaluate(0.0f, 0), PackedColorRGBA(255, 255, 255, 255));
    EXPECT_EQ(gradient.Evaluate(0.0f, 255).r, 0);
}

TEST(MinMaxCurve, ReadRebuildsTheFastForms)
{
    MinMaxCurve written;
    written.minMaxState = kMMCTwoCurves;
    written.scalar = 2.0f;
    written.maxCurve = MakeCurve({Keyframe(0.0f, 1.0f), Keyframe(0.5f, 3.0f), Keyframe(1.0f, 2.0f)});
    MinMaxGradient gradient;
    gradient.minMaxState = kMMGRandomBetweenTwoColors;
    gradient.minColor = PackedColorRGBA(1, 2, 3, 4);

    MinMaxCurve read;
    MinMaxGradient readGradient;
    WriteThenRead(written, read);
    WriteThenRead(gradient, readGradient);

    EXPECT_EQ(read.minMaxState, kMMCTwoCurves);
    EXPECT_TRUE(read.isOptimized);
    EXPECT_FLOAT_EQ(read.Evaluate(0.5f, 1.0f), 6.0f);
    EXPECT_FLOAT_EQ(read.Evaluate(0.5f, 0.0f), 0.0f);
    EXPECT_EQ(readGradient.minColor, gradient.minColor);
    EXPECT_EQ(readGradient.minMaxState, kMMGRandomBetweenTwoColors);
}

// A particle value's curves keep their stored form: each an "AnimationCurve" node (version 2) with
// its keys and infinity modes and no meta flags, and the bytes the curves' transfer has always
// written (their digest).
TEST(MinMaxCurve, CurvesKeepTheirStoredForm)
{
    MinMaxCurve value;
    value.minMaxState = kMMCTwoCurves;
    value.scalar = 2.0f;
    value.maxCurve = MakeCurve({Keyframe(0.0f, 1.0f, 0.5f, -0.5f), Keyframe(1.0f, 2.0f)});
    value.minCurve = MakeCurve({Keyframe(0.25f, -1.0f)});
    value.minCurve.m_PostInfinity = 1;

    TypeTree tree;
    TypeTreeTransfer typeTree(tree, 0, nullptr, 0);
    typeTree.Transfer(value, "value");
    std::string shape;
    AppendShape(tree, 0, shape);
    EXPECT_EQ(shape,
              "value (MinMaxCurve) -1 0x8000\n"
              "  scalar (float) 4 0x0\n"
              "  maxCurve (AnimationCurve) -1 0x0 v2\n"
              "    m_Curve (vector) -1 0x0\n"
              "      Array (Array) -1 0x0 []\n"
              "        size (int) 4 0x0\n"
              "        data (Keyframe) 16 0x0\n"
              "          time (float) 4 0x0\n"
              "          value (float) 4 0x0\n"
              "          inSlope (float) 4 0x0\n"
              "          outSlope (float) 4 0x0\n"
              "    m_PreInfinity (int) 4 0x0\n"
              "    m_PostInfinity (int) 4 0x0\n"
              "  minCurve (AnimationCurve) -1 0x0 v2\n"
              "    m_Curve (vector) -1 0x0\n"
              "      Array (Array) -1 0x0 []\n"
              "        size (int) 4 0x0\n"
              "        data (Keyframe) 16 0x0\n"
              "          time (float) 4 0x0\n"
              "          value (float) 4 0x0\n"
              "          inSlope (float) 4 0x0\n"
              "          outSlope (float) 4 0x0\n"
              "    m_PreInfinity (int) 4 0x0\n"
              "    m_PostInfinity (int) 4 0x0\n"
              "  minMaxState (SInt16) 2 0x4000\n");

    const std::vector<uint8_t> bytes = WriteParticleValue(value);
    EXPECT_EQ(bytes.size(), 80u);
    EXPECT_EQ(ComputeCrc32(bytes.data(), bytes.size()), 2496179753u);
}
