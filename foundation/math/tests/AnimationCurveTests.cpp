/*
 * Checks keyframe curves: evaluation inside and outside the key range, stepped segments, key
 * editing, wrap modes and segment search. Most tests build a small curve, evaluate it and compare
 * with hand-worked values or with a second route to the same answer, such as the uncached
 * evaluator or one scalar curve per vector component. Evaluation leaves a cache behind in the
 * curve, so several tests evaluate once before an edit and again after it, to show that the edit
 * drops what was cached. Scalar, vector and quaternion curves share the stepping rule, but differ
 * in how much of the value it holds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/math/AnimationCurve.h"
#include "foundation/math/tests/MathTestUtility.h"

namespace
{
// As a key's slope, infinity marks a stepped segment.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Keys (0, 0), (1, 1), (2, 0) with flat slopes.
AnimationCurve Hill(int preMode, int postMode)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, 0.0f));
    curve.AddKey(Keyframe(1.0f, 1.0f));
    curve.AddKey(Keyframe(2.0f, 0.0f));
    curve.m_PreInfinity = preMode;
    curve.m_PostInfinity = postMode;
    // The modes were written straight into the fields, so the cache has to be dropped by hand. The
    // wrap mode setters do this themselves.
    curve.InvalidateCache();
    return curve;
}

AnimationCurve RandomCurve(TestRandom& random, int count)
{
    AnimationCurve curve;
    float t = random.Range(-5, 5);
    for (int i = 0; i < count; ++i)
    {
        curve.AddKey(Keyframe(t, random.Range(-3, 3), random.Range(-2, 2), random.Range(-2, 2)));
        // The step is positive, so keys arrive in time order and none is refused as a duplicate.
        // The curve therefore ends up with exactly count keys.
        t += random.Range(0.05f, 1.5f);
    }
    return curve;
}
}  // namespace

TEST(AnimationCurve, EvaluateTableOverInfinityModes)
{
    struct Case
    {
        // With flat slopes a segment follows 3u² - 2u³, so u = 0.25 gives 0.1875 - 0.03125 =
        // 0.15625. At 3.25, repeat subtracts the length 2 and lands at 1.25, a quarter down the
        // falling side: 1 - 0.15625 = 0.84375. At 2.5, ping-pong folds back to 1.5.
        int mode;
        float t, value;
    } cases[] = {
        { kCurveClamp, 0.25f, 0.15625f },  { kCurveClamp, 0.5f, 0.5f },      { kCurveClamp, 1.5f, 0.5f },
        { kCurveClamp, 1.0f, 1.0f },       { kCurveClamp, -1.5f, 0.0f },     { kCurveClamp, 4.5f, 0.0f },
        { kCurveClamp, 2.0f, 0.0f },       { kCurveRepeat, 2.5f, 0.5f },     { kCurveRepeat, 3.25f, 0.84375f },
        { kCurveRepeat, -0.5f, 0.5f },     { kCurveRepeat, 2.0f, 0.0f },     { kCurveRepeat, 5.0f, 1.0f },
        { kCurvePingPong, 2.5f, 0.5f },    { kCurvePingPong, 3.0f, 1.0f },   { kCurvePingPong, -0.5f, 0.5f },
        { kCurvePingPong, 4.25f, 0.15625f },
    };
    for (const Case& c : cases)
    {
        AnimationCurve curve = Hill(c.mode, c.mode);
        EXPECT_NEAR(curve.Evaluate(c.t), c.value, 1e-6f) << "mode " << c.mode << " t " << c.t;
        // Once more through the now-filled cache.
        EXPECT_NEAR(curve.Evaluate(c.t), c.value, 1e-6f) << "mode " << c.mode << " t " << c.t;
    }
}

TEST(AnimationCurve, CachedAndUncachedEvaluationAgreeAlongASweep)
{
    TestRandom random(41);
    const int modes[] = { kCurvePingPong, kCurveRepeat, kCurveClamp };
    for (int pre : modes)
        for (int post : modes)
        {
            AnimationCurve curve = RandomCurve(random, 12);
            curve.m_PreInfinity = pre;
            curve.m_PostInfinity = post;
            curve.InvalidateCache();
            const std::pair<float, float> range = curve.GetRange();
            const float length = range.second - range.first;
            // Runs from 2.5 curve lengths before the first key to 2.5 after the last, so both
            // infinity modes wrap more than once. The small rising steps keep most samples in the
            // segment of the one before, which is where a cache gets reused.
            for (float t = range.first - 2.5f * length; t < range.second + 2.5f * length; t += length / 997.0f)
            {
                const float uncached = curve.EvaluateUncached(t);
                ASSERT_NEAR(curve.Evaluate(t), uncached, 2e-4f) << pre << "/" << post << " t " << t;
            }
        }
}

TEST(AnimationCurve, SteppedKeyHoldsItsValueUntilTheNextKey)
{
    AnimationCurve curve;
    // The infinite out-slope makes the curve hold 0 right up to the next key. At exactly t = 1 the
    // right key's value takes over.
    curve.AddKey(Keyframe(0.0f, 0.0f, 0.0f, kInf));
    curve.AddKey(Keyframe(1.0f, 1.0f));
    for (float t : { 0.0f, 0.5f, 0.99f })
    {
        EXPECT_EQ(curve.Evaluate(t), 0.0f) << t;
        EXPECT_EQ(curve.EvaluateUncached(t), 0.0f) << t;
        EXPECT_EQ(curve.EvaluateClamp(t), 0.0f) << t;
    }
    EXPECT_EQ(curve.Evaluate(1.0f), 1.0f);
    EXPECT_EQ(curve.EvaluateClamp(1.0f), 1.0f);

    // An infinite in-slope of the right key steps the segment too.
    AnimationCurve right;
    right.AddKey(Keyframe(0.0f, 2.0f));
    right.AddKey(Keyframe(1.0f, 3.0f, kInf, 0.0f));
    EXPECT_EQ(right.Evaluate(0.7f), 2.0f);
}

TEST(AnimationCurve, FewKeysAndEmptyCurves)
{
    // A single key makes the curve constant, whatever the time.
    AnimationCurve one;
    one.AddKey(Keyframe(0.0f, 5.0f));
    for (float t : { -10.0f, 0.0f, 10.0f })
    {
        EXPECT_EQ(one.Evaluate(t), 5.0f) << t;
        EXPECT_EQ(one.EvaluateClamp(t), 5.0f) << t;
    }

    AnimationCurve none;
    // Without keys the evaluators return zero instead of reading a key.
    EXPECT_EQ(none.Evaluate(1.0f), 0.0f);
    EXPECT_EQ(none.EvaluateUncached(1.0f), 0.0f);
    EXPECT_EQ(none.EvaluateClamp(1.0f), 0.0f);
    // The empty range is inverted, with its start above its end, so no time lies inside it.
    EXPECT_EQ(none.GetRange(), std::make_pair(kInf, -kInf));
    EXPECT_EQ(none.FindIndex(0.0f), -1);
    EXPECT_EQ(none.FindIndex(0, 0.0f), -1);

    AnimationCurveVec3 noneVec3;
    EXPECT_EQ(noneVec3.EvaluateClamp(1.0f), Vector3f(0, 0, 0));
    AnimationCurveQuat noneQuat;
    // The empty quaternion curve gives all zeros, not the identity rotation, so the result cannot
    // be used as a rotation unchecked.
    EXPECT_EQ(noneQuat.EvaluateClamp(1.0f), Quaternionf(0, 0, 0, 0));
}

TEST(AnimationCurve, EvaluateClampHoldsTheEndKeys)
{
    AnimationCurve curve = Hill(kCurveRepeat, kCurvePingPong);  // modes do not matter here
    struct Case
    {
        float t, value;
    } cases[] = { { -100.0f, 0.0f }, { 0.0f, 0.0f }, { 0.25f, 0.15625f }, { 1.0f, 1.0f },
                  { 2.0f, 0.0f },    { 2.5f, 0.0f }, { 1e9f, 0.0f } };
    // The time 2.5 tells this evaluator from the wrapping one: ping-pong would fold it to 1.5 and
    // give 0.5, while clamping holds the last key's 0.
    for (const Case& c : cases)
        EXPECT_NEAR(curve.EvaluateClamp(c.t), c.value, 1e-6f) << c.t;
}

TEST(AnimationCurve, AddKeyKeepsOrderRefusesDuplicatesAndInvalidatesCaches)
{
    AnimationCurve curve = Hill(kCurveClamp, kCurveClamp);
    // Fills both caches before the keys change, since a stale cache could not show up later if
    // nothing had been cached.
    EXPECT_NEAR(curve.Evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(curve.EvaluateClamp(0.5f), 0.5f, 1e-6f);

    // A key at a time already taken is refused with -1, and the old key keeps its value.
    EXPECT_EQ(curve.AddKey(Keyframe(1.0f, 7.0f)), -1);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(1).value, 1.0f);

    // The return value is the index at which the key was inserted: 0.5 falls between the keys at 0
    // and 1, so it becomes key 1.
    EXPECT_EQ(curve.AddKey(Keyframe(0.5f, 3.0f)), 1);
    EXPECT_EQ(curve.AddKey(Keyframe(-1.0f, 0.0f)), 0);
    EXPECT_EQ(curve.AddKey(Keyframe(9.0f, 0.0f)), 5);
    const float times[] = { -1.0f, 0.0f, 0.5f, 1.0f, 2.0f, 9.0f };
    ASSERT_EQ(curve.GetKeyCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(curve.GetKey(i).time, times[i]);
    // The caches were invalidated: the new key's value shows at once.
    EXPECT_EQ(curve.Evaluate(0.5f), 3.0f);
    EXPECT_EQ(curve.EvaluateClamp(0.5f), 3.0f);

    // The range is half-open: keys 1 and 2, at times 0 and 0.5, go, and the key at time 1 moves
    // down to index 1.
    curve.RemoveKeys(1, 3);
    ASSERT_EQ(curve.GetKeyCount(), 4);
    EXPECT_EQ(curve.GetKey(1).time, 1.0f);
    EXPECT_EQ(curve.Evaluate(1.0f), 1.0f);
}

TEST(AnimationCurve, ScaleTimeStretchesTimesAndSlopes)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, 0.0f, 0.0f, 2.0f));
    curve.AddKey(Keyframe(1.0f, 1.0f, -4.0f, 0.0f));
    // Also fills the cache, so the last check fails if scaling leaves the old segment in place.
    const float before = curve.Evaluate(0.3f);
    curve.ScaleTime(2.0f);
    EXPECT_EQ(curve.GetKey(1).time, 2.0f);
    // Doubling the times halves the slopes, 2 to 1 and -4 to -2, which keeps the shape: the value
    // once at 0.3 is now at 0.6.
    EXPECT_EQ(curve.GetKey(0).outSlope, 1.0f);
    EXPECT_EQ(curve.GetKey(1).inSlope, -2.0f);
    EXPECT_NEAR(curve.Evaluate(0.6f), before, 1e-6f);
}

TEST(AnimationCurve, WrapModesMapToScriptNumbers)
{
    struct Case
    {
        // The mapping does not round-trip for every number: 1, 8 and 0 are all stored as clamp,
        // and clamp reads back as 8.
        int script, stored, readBack;
    } cases[] = { { 2, kCurveRepeat, 2 }, { 4, kCurvePingPong, 4 }, { 1, kCurveClamp, 8 }, { 8, kCurveClamp, 8 }, { 0, kCurveClamp, 8 } };
    for (const Case& c : cases)
    {
        AnimationCurve curve;
        curve.SetPreWrapMode(c.script);
        curve.SetPostWrapMode(c.script);
        EXPECT_EQ(curve.m_PreInfinity, c.stored) << c.script;
        EXPECT_EQ(curve.m_PostInfinity, c.stored) << c.script;
        EXPECT_EQ(curve.GetPreWrapMode(), c.readBack) << c.script;
        EXPECT_EQ(curve.GetPostWrapMode(), c.readBack) << c.script;
    }
    AnimationCurve curve;
    curve.m_PreInfinity = 7;  // unknown stored value
    EXPECT_EQ(curve.GetPreWrapMode(), 8);

    // Changing the mode invalidates the cache.
    AnimationCurve hill = Hill(kCurveClamp, kCurveClamp);
    // Caches the clamped result beyond the last key. Without invalidation the repeat mode set next
    // would still return 0 here, where 2.5 should wrap to 0.5.
    EXPECT_EQ(hill.Evaluate(2.5f), 0.0f);
    hill.SetPostWrapMode(kScriptWrapRepeat);
    EXPECT_NEAR(hill.Evaluate(2.5f), 0.5f, 1e-6f);
}

TEST(AnimationCurve, FindIndexPlainAndHinted)
{
    AnimationCurve curve;
    for (int i = 0; i < 10; ++i)
        curve.AddKey(Keyframe((float)i, 0.0f));
    struct Case
    {
        float t;
        // A time equal to an inner key belongs to the segment that ends there, so 1 gives 0. Times
        // at or before the first key, and at or after the last, give -1.
        int plain;
    } cases[] = { { -1, -1 }, { 0, -1 }, { 0.5f, 0 }, { 1, 0 }, { 1.5f, 1 }, { 8.9f, 8 }, { 9, -1 }, { 12, -1 } };
    for (const Case& c : cases)
        EXPECT_EQ(curve.FindIndex(c.t), c.plain) << c.t;

    // The hinted form: neighbours first, then bisection limited to 0..8; never -1.
    struct HintCase
    {
        // Ten keys make nine segments, hence the limit of 8. At an exact key time the answer
        // depends on the hint: the forward search from 0 puts 2.0 in segment 2, which starts
        // there, while the backward search from 5 puts 5.0 in segment 4, which ends there.
        int hint;
        float t;
        int segment;
    } hinted[] = {
        { -1, 2.5f, 2 },  // no hint
        { 0, 2.5f, 2 },   // forward neighbour
        { 0, 2.0f, 2 },   // at a key time the forward search names the segment starting there
        { 0, 3.5f, 3 },   // beyond the three neighbours: bisection
        { 8, 9.5f, 8 },   // too close to the end for neighbours: bisection, limited
        { 5, 5.0f, 4 },   // backward neighbour
        { 5, 4.0f, 3 },
        { 5, 1.5f, 1 },   // beyond the three neighbours: bisection
        { 1, 0.5f, 0 },   // too close to the start: bisection
        { 4, -3.0f, 0 },  // before the first key
        { 2, 20.0f, 8 },  // after the last key
        { 20, 2.5f, 2 },  // a hint outside the keys is ignored
    };
    for (const HintCase& c : hinted)
        EXPECT_EQ(curve.FindIndex(c.hint, c.t), c.segment) << "hint " << c.hint << " t " << c.t;
}

TEST(AnimationCurve, FindSegmentWithAnyHintMatchesBisection)
{
    TestRandom random(53);
    AnimationCurve curve = RandomCurve(random, 40);
    const std::pair<float, float> range = curve.GetRange();
    for (int i = 0; i < 2000; ++i)
    {
        const float t = random.Range(range.first, range.second);
        AnimationCurve::Cache hinted, none;
        // A random key index, mostly far from the right segment, so that both the neighbour search
        // and its fallback are used. The second cache carries -1, meaning no hint.
        hinted.segmentIndex = random.Index(curve.GetKeyCount());
        none.segmentIndex = -1;
        int lhs, rhs, expectedLhs, expectedRhs;
        curve.FindSegment(hinted, t, lhs, rhs);
        curve.FindSegment(none, t, expectedLhs, expectedRhs);
        ASSERT_EQ(lhs, expectedLhs) << t;
        ASSERT_EQ(rhs, expectedRhs) << t;
        ASSERT_LE(curve.GetKey(lhs).time, t);
        // The segment holds key(lhs).time <= t < key(rhs).time. The upper bound is waived for the
        // last key, because t may reach the end of the range.
        ASSERT_TRUE(rhs == curve.GetKeyCount() - 1 || curve.GetKey(rhs).time > t);
    }
}

TEST(AnimationCurve, VectorCurvesEvaluatePerComponentAndStepPerComponent)
{
    AnimationCurveVec3 curve;
    AnimationCurve x, y, z;
    // Only the y out-slope of the first key is infinite. Each component also goes into its own
    // scalar curve, which serves as the reference.
    const Vector3Keyframe keys[3] = {
        Vector3Keyframe(0.0f, Vector3f(0, 1, 2), Vector3f(0, 0, 0), Vector3f(1, kInf, -1)),
        Vector3Keyframe(1.0f, Vector3f(3, -1, 0), Vector3f(2, 0, 0), Vector3f(0, 0, 0)),
        Vector3Keyframe(2.5f, Vector3f(1, 1, 1)),
    };
    for (const Vector3Keyframe& k : keys)
    {
        curve.AddKey(k);
        x.AddKey(Keyframe(k.time, k.value.x, k.inSlope.x, k.outSlope.x));
        y.AddKey(Keyframe(k.time, k.value.y, k.inSlope.y, k.outSlope.y));
        z.AddKey(Keyframe(k.time, k.value.z, k.inSlope.z, k.outSlope.z));
    }
    // Steps of 0.125 are exact in floats, so the sweep lands precisely on the key times 0, 1 and
    // 2.5 and also covers both clamped ends.
    for (float t = -1.0f; t <= 3.5f; t += 0.125f)
    {
        const Vector3f v = curve.EvaluateClamp(t);
        EXPECT_EQ(v, Vector3f(x.EvaluateClamp(t), y.EvaluateClamp(t), z.EvaluateClamp(t))) << t;
    }
    // y is stepped on the first segment, x and z are not.
    const Vector3f mid = curve.EvaluateClamp(0.5f);
    EXPECT_EQ(mid.y, 1.0f);
    EXPECT_NE(mid.x, 0.0f);
    EXPECT_NE(mid.z, 2.0f);
}

TEST(AnimationCurve, QuaternionCurvesStepAsAWhole)
{
    AnimationCurveQuat curve;
    const Quaternionf a(0, 0, 0, 1), b(0, 0.7071068f, 0, 0.7071068f);
    // One infinite component, here z of the out-slope, is enough to hold all four components at
    // the left key. Stepping them separately would mix two rotations.
    curve.AddKey(QuaternionKeyframe(0.0f, a, Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, kInf, 0)));
    curve.AddKey(QuaternionKeyframe(1.0f, b));
    EXPECT_EQ(curve.EvaluateClamp(0.5f), a);
    EXPECT_EQ(curve.EvaluateClamp(1.0f), b);
    EXPECT_EQ(curve.EvaluateClamp(-1.0f), a);

    AnimationCurveQuat smooth;
    smooth.AddKey(QuaternionKeyframe(0.0f, a));
    smooth.AddKey(QuaternionKeyframe(1.0f, b));
    // The result is the plain average of the two keys, with a length of about 0.92, so a caller
    // that needs a unit rotation has to normalise it.
    const Quaternionf half = smooth.EvaluateClamp(0.5f);  // not normalised
    EXPECT_TRUE(QuaternionNear(half, (a + b) * 0.5f, 1e-6f));
}

TEST(AnimationCurve, SteppedBuildingBlocks)
{
    const Keyframe l(0.0f, 4.0f, 0.0f, kInf), r(1.0f, 8.0f);
    // Stand for an already interpolated result, which the helpers overwrite only if the segment is
    // stepped: the value becomes the left key's 4 and the slope infinite.
    float value = 6.0f, slope = 1.0f;
    ApplySteppedValue(l, r, value);
    ApplySteppedSlope(l, r, slope);
    EXPECT_EQ(value, 4.0f);
    EXPECT_EQ(slope, kInf);
    // With finite slopes on both sides the helpers leave value and slope as they were.
    const Keyframe smooth(0.0f, 4.0f);
    value = 6.0f;
    slope = 1.0f;
    ApplySteppedValue(smooth, r, value);
    ApplySteppedSlope(smooth, r, slope);
    EXPECT_EQ(value, 6.0f);
    EXPECT_EQ(slope, 1.0f);

    // Only y is stepped, so only y takes the left key's value and the infinite slope. The other
    // components keep what was passed in.
    const Vector3Keyframe lv(0.0f, Vector3f(1, 2, 3), Vector3f(), Vector3f(0, kInf, 0)), rv(1.0f, Vector3f(9, 9, 9));
    Vector3f v(5, 5, 5), s(1, 1, 1);
    ApplySteppedValue(lv, rv, v);
    ApplySteppedSlope(lv, rv, s);
    EXPECT_EQ(v, Vector3f(5, 2, 5));
    EXPECT_EQ(s, Vector3f(1, kInf, 1));

    // The value is replaced as a whole, but the slope turns infinite only in the component that
    // was infinite, here w.
    const QuaternionKeyframe lq(0.0f, Quaternionf(1, 2, 3, 4), Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, 0, kInf));
    const QuaternionKeyframe rq(1.0f, Quaternionf(0, 0, 0, 1), Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, 0, 0));
    Quaternionf q(5, 5, 5, 5), qs(1, 1, 1, 1);
    ApplySteppedValue(lq, rq, q);
    ApplySteppedSlope(lq, rq, qs);
    EXPECT_EQ(q, Quaternionf(1, 2, 3, 4));
    EXPECT_EQ(qs, Quaternionf(1, 1, 1, kInf));
}
