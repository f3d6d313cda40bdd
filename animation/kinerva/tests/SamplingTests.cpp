/*
 * Samples small hand-made clips and compares curve values, muscle transforms and error texts with
 * numbers worked out by hand. Clips and muscle records live in an arena, while the cache that
 * sampling needs comes from a separate allocator and is destroyed by each test that makes one.
 * Streamed curves are sampled through that cache, which remembers how far the stream has been
 * read, so the order of the sample calls in a test matters. In the mixed clip the streamed curves
 * come first and the constant ones follow them. CheckClipData and CheckMuscleClipData return null
 * for good data and otherwise a text, which the tests compare word for word.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "animation/BlobTransfer.h"
#include "animation/kinerva/ClipSampling.h"
#include "animation/kinerva/Math.h"
#include "animation/kinerva/MuscleNames.h"
#include "animation/kinerva/tests/ControllerTestSupport.h"

using namespace kinerva;
using kinerva_test::FillArray;
using kinerva_test::NewRecord;

namespace
{
// Copies the bits of the float, not its value, because the stream mixes floats and integers in one
// word array. memcpy does this without breaking the aliasing rules.
uint32_t FloatWord(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, sizeof(w));
    return w;
}

// A stream of frames {time, keys {curve, a, b, c, d}...}.
struct StreamWriter
{
    std::vector<uint32_t> words;
    // Appends one frame: the bits of the time, the key count, then five words per key. A frame
    // with n keys therefore takes 8 + 20 * n bytes, the sum that the read offsets below are
    // checked against. Frames are stored in call order, so callers add them by rising time.
    void Frame(float time, std::initializer_list<std::array<float, 5>> keys)
    {
        words.push_back(FloatWord(time));
        words.push_back((uint32_t)keys.size());
        for (const auto& k : keys)
        {
            // The curve index shares a float array with the coefficients but is stored as an
            // integer value, so 3.0f becomes the word 3 and not its float bits.
            words.push_back((uint32_t)k[0]);
            for (int i = 1; i < 5; ++i)
                words.push_back(FloatWord(k[i]));
        }
    }
};
}  // namespace

TEST(ClipSampling, DenseFramesInterpolateClampAndExtrapolateOneFrame)
{
    memory::KinervaAllocator allocator;
    memory::ChainedAllocator arena;
    Clip& clip = *NewRecord<Clip>(arena);

    clip.m_DenseClip.m_FrameCount = 3;
    clip.m_DenseClip.m_CurveCount = 1;
    clip.m_DenseClip.m_SampleRate = 30;
    // At 30 samples a second the values 0, 3, 6 sit at 0, 1/30 and 2/30 s. Time 0.05 is frame 1.5,
    // halfway from 3 to 6, so 4.5. Time -1/60 is frame -0.5 and continues the first slope to -1.5,
    // but -1 s is more than a frame early and gives the first sample, 0. Time 10 stays at the last
    // sample, 6.
    FillArray(arena, clip.m_DenseClip.m_SampleArray, std::vector<float>{0, 3, 6});
    ClipCache* cache = CreateClipCache(clip, ClipCurveTotal(clip), allocator);
    const struct
    {
        float time, value;
    } cases[] = {{0, 0}, {1.0f / 60, 1.5f}, {0.05f, 4.5f}, {10, 6}, {-1.0f / 60, -1.5f}, {-1, 0}};
    for (const auto& c : cases)
    {
        // No case expects -100, so a call that leaves the output unwritten fails.
        float out = -100;
        SampleClip(clip, c.time, *cache, &out);
        EXPECT_NEAR(c.value, out, 1e-5f) << c.time;
        EXPECT_NEAR(c.value, SampleClipCurve(clip, c.time, *cache, 0), 1e-5f) << c.time;
    }
    // With a single frame there is no second sample to blend with, so every time must give 7. The
    // cache can stay because the curve count is still 1.
    FillArray(arena, clip.m_DenseClip.m_SampleArray, std::vector<float>{7});
    clip.m_DenseClip.m_FrameCount = 1;
    for (float t : {-3.0f, 0.0f, 0.4f, 99.0f})
        EXPECT_FLOAT_EQ(7.0f, SampleClipCurve(clip, t, *cache, 0));
    DestroyClipCache(cache, allocator);
}

TEST(ClipSampling, StreamedKeysReadForwardAndReplayBackward)
{
    memory::KinervaAllocator allocator;
    StreamWriter stream;
    stream.Frame(0.0f, {{0, 0, 0, 0, 10}, {1, 0, 0, 0, 20}});
    stream.Frame(0.5f, {{0, 0, 0, 0, 11}});
    stream.Frame(0.6f, {{1, 0, 0, 0, 21}});
    stream.Frame(0.7f, {{0, 0, 0, 0, 12}});
    stream.Frame(1.0f, {{1, 0, 0, 2, 1}});
    // No finite sample time reaches a frame at infinity, so it closes the stream and its zero key
    // for curve 0 never takes effect.
    stream.Frame(std::numeric_limits<float>::infinity(), {{0, 0, 0, 0, 0}});
    memory::ChainedAllocator arena;
    Clip& clip = *NewRecord<Clip>(arena);
    FillArray(arena, clip.m_StreamedClip.data, stream.words);
    clip.m_StreamedClip.curveCount = 2;
    FillArray(arena, clip.m_ConstantClip.data, std::vector<float>{5, 6, 7});
    EXPECT_EQ(nullptr, CheckClipData(clip));

    // Only two of the three constants are bound.
    ClipCache* cache = CreateClipCache(clip, 4, allocator);
    // The cache was made for 4 curves and the stream takes 2 of them, which leaves room for 2
    // constants.
    EXPECT_EQ(2, cache->constantCount);
    // One element more than the 4 bound curves: the last must still be -1 after sampling, which
    // shows that the third constant, 7, is not written.
    float out[5] = {-1, -1, -1, -1, -1};
    // A frame whose time equals the sample time counts as reached, so curve 0 already has 11.
    // Curve 1 has no key in that frame and keeps 20 from the first.
    SampleClip(clip, 0.5f, *cache, out);
    EXPECT_EQ(11, out[0]);
    EXPECT_EQ(20, out[1]);
    EXPECT_EQ(5, out[2]);
    EXPECT_EQ(6, out[3]);
    EXPECT_EQ(-1, out[4]);
    const int32_t afterHalf = cache->readOffset;
    // The offset counts bytes: 48 for the first frame with two keys and 28 for the second with
    // one, together 76.
    EXPECT_EQ((8 + 40) + (8 + 20), afterHalf);

    SampleClip(clip, 0.7f, *cache, out);
    EXPECT_EQ(12, out[0]);
    EXPECT_EQ(21, out[1]);
    const int32_t afterSeven = cache->readOffset;
    // The frames at 0.6 and 0.7 hold one key each, so the offset moves on by 56 to 132.
    EXPECT_EQ(afterHalf + 2 * (8 + 20), afterSeven);
    // Sampling the same time again must not consume another frame.
    SampleClip(clip, 0.7f, *cache, out);
    EXPECT_EQ(afterSeven, cache->readOffset);

    // Backwards: replayed from the first frame up to 0.2.
    SampleClip(clip, 0.2f, *cache, out);
    EXPECT_EQ(10, out[0]);
    EXPECT_EQ(20, out[1]);
    EXPECT_EQ(8 + 40, cache->readOffset);

    // The cubic {0, 0, 2, 1} from t = 1 keeps evaluating after its frame.
    EXPECT_FLOAT_EQ(1.0f, SampleClipCurve(clip, 1.0f, *cache, 1));
    // The cubic runs on the time since its key: 2 * 0.5 + 1 = 2 here, and 2 * 2 + 1 = 5 at t = 3.
    EXPECT_FLOAT_EQ(2.0f, SampleClipCurve(clip, 1.5f, *cache, 1));
    EXPECT_FLOAT_EQ(5.0f, SampleClipCurve(clip, 3.0f, *cache, 1));
    // Curve 3 lies behind the two streamed curves, so it is the constant at index 1, which is 6.
    EXPECT_FLOAT_EQ(6.0f, SampleClipCurve(clip, 3.0f, *cache, 3));
    DestroyClipCache(cache, allocator);
    // Destroying a null cache is allowed and does nothing that the caller must guard against.
    DestroyClipCache(nullptr, allocator);
}

TEST(ClipSampling, MapClipTimeLoopsClampsAndReverses)
{
    // The offset only counts when looping: 0.5 + 0.75 wraps to 0.25 after one cycle, while 0.4
    // with offset 0.3 stays 0.4. Reverse applies after the clamp, so 1.25 becomes 1 and then 0.
    // The time is scaled into start..stop, as in 2 + 0.25 * 2 = 2.5. A negative input is not
    // wrapped even when looping: -0.25 stays -0.25 with 0 cycles.
    const struct
    {
        float x, start, stop, offset;
        bool loop, reverse;
        float normalized, cycles, time;
    } cases[] = {
        {1.25f, 0, 1, 0, true, false, 0.25f, 1, 0.25f},   {1.25f, 0, 1, 0, false, false, 1, 1, 1},
        {1.25f, 0, 1, 0, false, true, 0, 1, 0},           {0.5f, 0, 1, 0.75f, true, false, 0.25f, 1, 0.25f},
        {0.4f, 0, 1, 0.3f, false, false, 0.4f, 0, 0.4f},  {0.25f, 2, 4, 0, false, false, 0.25f, 0, 2.5f},
        {-0.25f, 0, 1, 0, true, false, -0.25f, 0, -0.25f},
    };
    for (const auto& c : cases)
    {
        // No row expects -9, so both outputs must really be written.
        float normalized = -9, cycles = -9;
        const float time = MapClipTime(c.x, c.start, c.stop, c.offset, c.loop, c.reverse, normalized, cycles);
        EXPECT_NEAR(c.normalized, normalized, 1e-6f) << c.x;
        EXPECT_EQ(c.cycles, cycles) << c.x;
        EXPECT_NEAR(c.time, time, 1e-6f) << c.x;
    }
}

TEST(ClipSampling, MuscleTransformsReadTheirSlots)
{
    memory::KinervaAllocator allocator;
    memory::ChainedAllocator arena;
    ClipMuscleConstant& muscle = *NewRecord<ClipMuscleConstant>(arena);
    Clip& clip = *NewRecord<Clip>(arena);
    muscle.m_Clip.Set(&clip);
    // Seven constants form one transform: three for the translation and four for the rotation. The
    // rotation (0, 0, 0, 2) is deliberately not of unit length.
    FillArray(arena, clip.m_ConstantClip.data, std::vector<float>{1, 2, 3, 0, 0, 0, 2});
    ClipCache* cache = CreateClipCache(clip, ClipCurveTotal(clip), allocator);

    xform root;
    // No slot has been set yet, so the root must come out as identity. Had the slots fallen back
    // to curve 0, its x would read 1.
    SampleClipRootX(root, muscle, *cache, 0.5f);
    EXPECT_EQ(float4(0, 0, 0, 0), root.t);
    EXPECT_NEAR(1.0f, root.q.w, 1e-6f);
    EXPECT_EQ(float4(1, 1, 1, 1), root.s);

    // Each goal owns seven slots in a row, so goal 2 starts 14 after the first goal slot. Its
    // slots are bound to curves 0 to 6 in order.
    for (int c = 0; c < 7; ++c)
        muscle.m_IndexArray[kFirstGoalSlot + 7 * 2 + c] = c;
    xform goal;
    SampleClipGoalX(goal, muscle, *cache, 0, 2);
    EXPECT_EQ(float4(1, 2, 3, 0), goal.t);
    // The stored w of 2 comes back as 1, so the sampled rotation is normalized.
    EXPECT_NEAR(1.0f, goal.q.w, 1e-6f);
    EXPECT_EQ(nullptr, CheckMuscleClipData(muscle));
    // The clip has curves 0 to 6, so 7 is the first index past the end. The check just above
    // passed with most slots still unset, so an unset slot is no error.
    muscle.m_IndexArray[kMotionSlot] = 7;
    EXPECT_STREQ("a muscle curve slot names a curve the clip does not have", CheckMuscleClipData(muscle));
    DestroyClipCache(cache, allocator);
}

TEST(ClipSampling, BadClipDataIsNamed)
{
    memory::ChainedAllocator arena;
    Clip& clip = *NewRecord<Clip>(arena);
    StreamWriter stream;
    // With curveCount 2 the valid curves are 0 and 1, so a key for curve 3 must be refused.
    stream.Frame(0, {{3, 0, 0, 0, 1}});
    FillArray(arena, clip.m_StreamedClip.data, stream.words);
    clip.m_StreamedClip.curveCount = 2;
    EXPECT_STREQ("a streamed curve index is out of range", CheckClipData(clip));

    FillArray(arena, clip.m_StreamedClip.data, std::vector<uint32_t>{FloatWord(0), 0});
    EXPECT_STREQ("a streamed frame has no keys", CheckClipData(clip));

    // The header announces 2 keys, which need 10 words, but only 2 words follow it.
    FillArray(arena, clip.m_StreamedClip.data, std::vector<uint32_t>{FloatWord(0), 2, 0, 0});
    EXPECT_STREQ("a streamed frame runs past the clip data", CheckClipData(clip));

    // One key in the data cannot start 1000 curves: each sample would walk all of them.
    StreamWriter one;
    one.Frame(0, {{0, 0, 0, 0, 1}});
    FillArray(arena, clip.m_StreamedClip.data, one.words);
    clip.m_StreamedClip.curveCount = 1000;
    EXPECT_STREQ("a streamed clip has more curves than keys", CheckClipData(clip));
    // Lowering the count to 1 is the only change, so the same words now pass. They also show that
    // a closing frame at infinity is not required.
    clip.m_StreamedClip.curveCount = 1;
    EXPECT_EQ(CheckClipData(clip), nullptr);

    // A fresh clip keeps the streamed data above out of the dense checks.
    Clip& dense = *NewRecord<Clip>(arena);
    dense.m_DenseClip.m_CurveCount = 2;
    EXPECT_STREQ("a dense clip has curves and no frame", CheckClipData(dense));
    FillArray(arena, dense.m_DenseClip.m_SampleArray, std::vector<float>{1, 2, 3});
    // Two frames of two curves need 4 samples and the array has 3.
    dense.m_DenseClip.m_FrameCount = 2;
    EXPECT_STREQ("a dense clip has fewer samples than frames times curves", CheckClipData(dense));
}
