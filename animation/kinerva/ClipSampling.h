#pragma once

#include <cstdint>

#include "animation/KinervaMemory.h"
#include "animation/MuscleClip.h"

// Evaluating a compiled clip: its streamed curves (cubic segments delivered as a time-ordered key
// stream, read incrementally through a ClipCache), dense curves (frames at a fixed rate) and
// constant curves. Curves are numbered streamed first, then dense, then constant.
//
// A streamed frame is: float time, uint32 key count K, then K keys of {uint32 curve, float a, b,
// c, d}; from the frame's time on the curve follows ((a x + b) x + c) x + d with x = t - time.

namespace kinerva
{
struct ClipCacheEntry
{
    float time, a, b, c, d;
};

struct ClipCache
{
    ClipCacheEntry* keys = nullptr;
    int32_t keyCount = 0;
    float cachedTime = 0;
    int32_t readOffset = 0;
    int32_t constantCount = 0;
};

struct ClipValues
{
    float* values = nullptr;
};

// The number of curves of a clip: streamed + dense + constant.
uint32_t ClipCurveTotal(const Clip& clip);

ClipCache* CreateClipCache(const Clip& clip, uint32_t curveTotal, memory::Allocator& allocator);
void InitStreamedKeyCache(const Clip& clip, ClipCache& cache, memory::Allocator& allocator);
void DestroyClipCache(ClipCache* cache, memory::Allocator& allocator);
ClipValues* CreateClipValues(uint32_t count, memory::Allocator& allocator);
void DestroyClipValues(ClipValues* values, memory::Allocator& allocator);

// Writes every curve (S + D + constantCount floats) at the time.
void SampleClip(const Clip& clip, const float& time, ClipCache& cache, float* out);
float SampleClipCurve(const Clip& clip, const float& time, ClipCache& cache, uint32_t index);

void AdvanceStreamedKeys(const StreamedClip& streamed, ClipCache& cache, float time);
void SampleStreamedCurves(const StreamedClip& streamed, ClipCache& cache, float time, float* out);
float SampleStreamedCurve(const StreamedClip& streamed, ClipCache& cache, uint32_t curve, float time);
struct DenseFrames
{
    const float* frame0;
    const float* frame1;
    float fraction;
};
DenseFrames FindDenseFrames(const DenseClip& dense, float time);
void SampleDenseCurves(const DenseClip& dense, float time, float* out);
float SampleDenseCurve(const DenseClip& dense, uint32_t curve, float time);
void CopyConstantCurves(const ConstantClip& constant, uint32_t count, float* out);
float ConstantCurveAt(const ConstantClip& constant, uint32_t curve);

// A state's normalized time to clip time; writes the normalized time used and the whole cycles.
float MapClipTime(float normalizedTime, float startTime, float stopTime, float cycleOffset, bool loop, bool reverse,
                  float& outNormalized, float& outCycles);

// The motion, root or goal transform of a humanoid clip through its muscle curve slots.
void SampleClipMotionX(xform& out, const ClipMuscleConstant& muscle, ClipCache& cache, float time);
void SampleClipRootX(xform& out, const ClipMuscleConstant& muscle, ClipCache& cache, float time);
void SampleClipGoalX(xform& out, const ClipMuscleConstant& muscle, ClipCache& cache, float time, int goal);

// Why a clip cannot be sampled safely (null when it can): streamed frames with no keys, curve
// indices out of range or a stream running past its data, a dense clip with curves and no frame,
// too few dense samples, or muscle slots naming curves the clip does not have.
const char* CheckClipData(const Clip& clip);
const char* CheckMuscleClipData(const ClipMuscleConstant& muscle);
}  // namespace kinerva
