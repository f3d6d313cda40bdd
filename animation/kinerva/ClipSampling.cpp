/*
 * Evaluates animation clips whose curves are stored in three ways: streamed cubic keys, evenly
 * spaced dense samples and constants. Curves are numbered across the three in that order, and both
 * SampleClip and SampleClipCurve rely on it. Streamed sampling needs a ClipCache, which remembers
 * the current key of each curve and the position in the stream, so playing forward continues where
 * the last call ended. MapClipTime turns normalized time into clip time, and the transform
 * samplers gather seven curves into one transform. The samplers do little bounds checking; the two
 * Check functions establish the ranges they depend on and should run first.
 */
#include "animation/kinerva/ClipSampling.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "animation/kinerva/Math.h"
#include "animation/kinerva/MuscleNames.h"

namespace kinerva
{
namespace
{
constexpr float kMinusInfinity = -std::numeric_limits<float>::infinity();

float WordAsFloat(uint32_t word)
{
    float f;
    std::memcpy(&f, &word, sizeof(f));
    return f;
}

// The coefficients are relative to the key's own time. A key at time 1 with a = 0, b = 0, c = 2
// and d = 3 gives 4 at t = 1.5.
inline float Cubic(const ClipCacheEntry& e, float t)
{
    const float x = t - e.time;
    return ((e.a * x + e.b) * x + e.c) * x + e.d;
}

void SampleGroup(xform& out, const ClipMuscleConstant& muscle, ClipCache& cache, float time, int firstSlot)
{
    // Slots of -1 keep these defaults, so a group without curves yields no translation and the
    // identity rotation.
    float v[7] = {0, 0, 0, 0, 0, 0, 1};
    const Clip* clip = muscle.m_Clip.Get();
    for (int c = 0; c < 7; ++c)
    {
        const int32_t index = muscle.m_IndexArray[firstSlot + c];
        if (index != -1 && clip != nullptr)
            v[c] = SampleClipCurve(*clip, time, cache, (uint32_t)index);
    }
    out = XformIdentity();
    out.t = float4(v[0], v[1], v[2], 0);
    // The four components are sampled as independent curves, so the result is in general not of
    // unit length until normalized.
    out.q = QuatNormalize(float4(v[3], v[4], v[5], v[6]));
}
}  // namespace

uint32_t ClipCurveTotal(const Clip& clip)
{
    return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.data.m_Count;
}

ClipCache* CreateClipCache(const Clip& clip, uint32_t curveTotal, memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(ClipCache), 4 > alignof(ClipCache) ? 4 : alignof(ClipCache));
    if (memory == nullptr)
        return nullptr;
    ClipCache* cache = new (memory) ClipCache();
    const uint32_t streamedAndDense = clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount;
    // Constants are whatever curveTotal leaves after the other two kinds: 10 in total with 3
    // streamed and 4 dense gives 3. A smaller total gives 0 instead of wrapping around.
    cache->constantCount = curveTotal > streamedAndDense ? (int32_t)(curveTotal - streamedAndDense) : 0;
    InitStreamedKeyCache(clip, *cache, allocator);
    return cache;
}

void InitStreamedKeyCache(const Clip& clip, ClipCache& cache, memory::Allocator& allocator)
{
    const uint32_t count = clip.m_StreamedClip.curveCount;
    cache.keys = nullptr;
    // The bound keeps the byte size from overflowing 32 bits, which would allocate too little for
    // the count.
    if (count > 0 && count <= 0xFFFFFFFFu / sizeof(ClipCacheEntry))
    {
        cache.keys = static_cast<ClipCacheEntry*>(allocator.Allocate(count * (uint32_t)sizeof(ClipCacheEntry), 4));
        // A curve no frame has keyed yet reads zeros.
        if (cache.keys != nullptr)
            std::memset(cache.keys, 0, count * sizeof(ClipCacheEntry));
    }
    // Without key memory the count is 0, and AdvanceStreamedKeys then ignores every key instead of
    // writing through null.
    cache.keyCount = cache.keys != nullptr ? (int32_t)count : 0;
    cache.cachedTime = kMinusInfinity;
    cache.readOffset = 0;
}

void DestroyClipCache(ClipCache* cache, memory::Allocator& allocator)
{
    if (cache == nullptr)
        return;
    // The keys go first, since the pointer to them is stored in the record freed next.
    memory::FreeBlock(cache->keys, allocator);
    allocator.Deallocate(cache);
}

ClipValues* CreateClipValues(uint32_t count, memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(ClipValues), alignof(ClipValues));
    if (memory == nullptr)
        return nullptr;
    ClipValues* values = new (memory) ClipValues();
    if (count > 0 && count <= 0xFFFFFFFFu / sizeof(float))
    {
        values->values = static_cast<float*>(allocator.Allocate(count * (uint32_t)sizeof(float), 4));
        if (values->values != nullptr)
            std::memset(values->values, 0, count * sizeof(float));
    }
    return values;
}

void DestroyClipValues(ClipValues* values, memory::Allocator& allocator)
{
    if (values == nullptr)
        return;
    memory::FreeBlock(values->values, allocator);
    allocator.Deallocate(values);
}

// Brings the cache to the given time by applying each frame up to it, later keys replacing earlier
// ones of the same curve. Frames must be in ascending time order, because the scan stops at the
// first later one.
void AdvanceStreamedKeys(const StreamedClip& streamed, ClipCache& cache, float time)
{
    if (time == cache.cachedTime)
        return;
    // The stream can only be read forward, so going back in time starts again from the first
    // frame. Small steps backwards late in a clip therefore cost a full replay.
    if (time < cache.cachedTime)
    {
        cache.cachedTime = kMinusInfinity;
        cache.readOffset = 0;
    }
    const uint32_t* words = streamed.data.m_Data.Get();
    const uint32_t wordCount = words != nullptr ? streamed.data.m_Count : 0;
    // readOffset is in bytes and the scan works in words.
    uint32_t at = (uint32_t)cache.readOffset / 4;
    while (at + 2 <= wordCount)
    {
        const float frameTime = WordAsFloat(words[at]);
        if (!(frameTime <= time))
            break;
        const uint32_t keys = words[at + 1];
        // A frame is its time, its key count and five words per key, so 2 keys take 12 words. The
        // 64-bit sum cannot wrap for a huge count.
        if ((uint64_t)at + 2 + (uint64_t)keys * 5 > wordCount)
            break;
        for (uint32_t k = 0; k < keys; ++k)
        {
            const uint32_t* key = words + at + 2 + 5 * k;
            if (key[0] < (uint32_t)cache.keyCount)
                cache.keys[key[0]] = {frameTime, WordAsFloat(key[1]), WordAsFloat(key[2]), WordAsFloat(key[3]),
                                      WordAsFloat(key[4])};
        }
        at += 2 + 5 * keys;
    }
    // Points at the first frame not yet applied, so the next forward call resumes there.
    cache.readOffset = (int32_t)(at * 4);
    cache.cachedTime = time;
}

void SampleStreamedCurves(const StreamedClip& streamed, ClipCache& cache, float time, float* out)
{
    AdvanceStreamedKeys(streamed, cache, time);
    for (int32_t j = 0; j < cache.keyCount; ++j)
        out[j] = Cubic(cache.keys[j], time);
}

float SampleStreamedCurve(const StreamedClip& streamed, ClipCache& cache, uint32_t curve, float time)
{
    AdvanceStreamedKeys(streamed, cache, time);
    return curve < (uint32_t)cache.keyCount ? Cubic(cache.keys[curve], time) : 0.0f;
}

// Gives the two sample rows around a time and the blend fraction between them. At 30 samples per
// second from time 0, time 0.05 gives f = 1.5: rows 1 and 2, fraction 0.5. The row pointers lead
// into the clip's own data and last as long as it does.
DenseFrames FindDenseFrames(const DenseClip& dense, float time)
{
    const float f = (time - dense.m_BeginTime) * dense.m_SampleRate;
    float whole;
    const float fraction = std::modf(f, &whole);
    const float last = (float)(dense.m_FrameCount - 1);
    const float frame0 = whole < 0 ? 0 : (whole > last ? last : whole);
    // Past the end both rows are the last one, so the fraction has no effect: with 10 frames, f =
    // 9.5 gives row 9 twice.
    const float frame1 = whole + 1 < 0 ? 0 : (whole + 1 > last ? last : whole + 1);
    const float* samples = dense.m_SampleArray.m_Data.Get();
    return {samples + (size_t)frame0 * dense.m_CurveCount, samples + (size_t)frame1 * dense.m_CurveCount, fraction};
}

void SampleDenseCurves(const DenseClip& dense, float time, float* out)
{
    const DenseFrames frames = FindDenseFrames(dense, time);
    for (uint32_t j = 0; j < dense.m_CurveCount; ++j)
        out[j] = frames.frame0[j] + (frames.frame1[j] - frames.frame0[j]) * frames.fraction;
}

float SampleDenseCurve(const DenseClip& dense, uint32_t curve, float time)
{
    const DenseFrames frames = FindDenseFrames(dense, time);
    return frames.frame0[curve] + (frames.frame1[curve] - frames.frame0[curve]) * frames.fraction;
}

void CopyConstantCurves(const ConstantClip& constant, uint32_t count, float* out)
{
    if (count > 0)
        std::memcpy(out, constant.data.m_Data.Get(), count * sizeof(float));
}

float ConstantCurveAt(const ConstantClip& constant, uint32_t curve) { return constant.data[curve]; }

// out needs room for the streamed, dense and constant curves in turn. The number of constants is
// taken from the cache, so the cache must have been created for this clip.
void SampleClip(const Clip& clip, const float& time, ClipCache& cache, float* out)
{
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    const uint32_t dense = clip.m_DenseClip.m_CurveCount;
    if (streamed > 0)
        SampleStreamedCurves(clip.m_StreamedClip, cache, time, out);
    if (dense > 0)
        SampleDenseCurves(clip.m_DenseClip, time, out + streamed);
    if (cache.constantCount > 0)
        CopyConstantCurves(clip.m_ConstantClip, (uint32_t)cache.constantCount, out + streamed + dense);
}

float SampleClipCurve(const Clip& clip, const float& time, ClipCache& cache, uint32_t index)
{
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    if (index < streamed)
        return SampleStreamedCurve(clip.m_StreamedClip, cache, index, time);
    // The earlier return ensures index >= streamed, so the subtraction cannot wrap. With 3
    // streamed and 4 dense curves, index 8 reaches constant 1.
    if (index - streamed < clip.m_DenseClip.m_CurveCount)
        return SampleDenseCurve(clip.m_DenseClip, index - streamed, time);
    return ConstantCurveAt(clip.m_ConstantClip, index - streamed - clip.m_DenseClip.m_CurveCount);
}

float MapClipTime(float normalizedTime, float startTime, float stopTime, float cycleOffset, bool loop, bool reverse,
                  float& outNormalized, float& outCycles)
{
    float cycles;
    const float fraction = std::modf(normalizedTime + cycleOffset, &cycles);
    outCycles = cycles;
    float t = loop ? fraction : (normalizedTime < 0 ? 0 : (normalizedTime > 1 ? 1 : normalizedTime));
    if (reverse)
        t = 1 - t;
    outNormalized = t;
    return startTime + t * (stopTime - startTime);
}

void SampleClipMotionX(xform& out, const ClipMuscleConstant& muscle, ClipCache& cache, float time)
{
    SampleGroup(out, muscle, cache, time, kMotionSlot);
}
void SampleClipRootX(xform& out, const ClipMuscleConstant& muscle, ClipCache& cache, float time)
{
    SampleGroup(out, muscle, cache, time, kRootSlot);
}
void SampleClipGoalX(xform& out, const ClipMuscleConstant& muscle, ClipCache& cache, float time, int goal)
{
    // Each goal takes seven consecutive slots, three for position and four for rotation.
    SampleGroup(out, muscle, cache, time, kFirstGoalSlot + 7 * goal);
}

// Returns null when the data holds together, else a literal naming the first problem.
const char* CheckClipData(const Clip& clip)
{
    const StreamedClip& streamed = clip.m_StreamedClip;
    const uint32_t* words = streamed.data.m_Data.Get();
    const uint32_t wordCount = words != nullptr ? streamed.data.m_Count : 0;
    for (uint32_t at = 0; at < wordCount;)
    {
        if (at + 2 > wordCount)
            return "a streamed frame runs past the clip data";
        const uint32_t keys = words[at + 1];
        if (keys == 0)
            return "a streamed frame has no keys";
        // Has to come before the loop below, which reads the first word of each key.
        if ((uint64_t)at + 2 + (uint64_t)keys * 5 > wordCount)
            return "a streamed frame runs past the clip data";
        for (uint32_t k = 0; k < keys; ++k)
            if (words[at + 2 + 5 * k] >= streamed.curveCount)
                return "a streamed curve index is out of range";
        at += 2 + 5 * keys;
    }
    // Every streamed curve has at least its first key in the data (5 words each): a count beyond
    // that names curves that never get a value and makes every sample walk them.
    if (streamed.curveCount > wordCount / 5)
        return "a streamed clip has more curves than keys";
    const DenseClip& dense = clip.m_DenseClip;
    if (dense.m_CurveCount > 0)
    {
        if (dense.m_FrameCount < 1)
            return "a dense clip has curves and no frame";
        // FindDenseFrames indexes rows without checking, so a full row must exist for each frame.
        // The product is formed in 64 bits because it can exceed 32.
        const uint64_t needed = (uint64_t)(uint32_t)dense.m_FrameCount * dense.m_CurveCount;
        if (dense.m_SampleArray.m_Data.IsNull() || dense.m_SampleArray.m_Count < needed)
            return "a dense clip has fewer samples than frames times curves";
    }
    return nullptr;
}

// SampleClipCurve does not check constant indices, so slots are limited here to -1 or a curve
// below the total. Without a clip the total is 0 and -1 is the one value accepted.
const char* CheckMuscleClipData(const ClipMuscleConstant& muscle)
{
    const Clip* clip = muscle.m_Clip.Get();
    if (clip != nullptr)
        if (const char* fault = CheckClipData(*clip))
            return fault;
    const uint32_t total = clip != nullptr ? ClipCurveTotal(*clip) : 0;
    for (int32_t index : muscle.m_IndexArray)
        if (index < -1 || (index >= 0 && (uint32_t)index >= total))
            return "a muscle curve slot names a curve the clip does not have";
    return nullptr;
}
}  // namespace kinerva
