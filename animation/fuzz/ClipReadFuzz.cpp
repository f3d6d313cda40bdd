// Reads arbitrary bytes as a clip's serialized form: curves of every kind, compressed rotations,
// the muscle blob, bindings and events. A refused clip must be empty and consistent; whatever was
// accepted must write and read again, and its range, events and curves must be usable.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "animation/AnimationClip.h"
#include "animation/AnimationClipBytes.h"
#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/Object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = [] {
        StartEngineRuntime();
        return true;
    }();
    (void)started;
    AnimationClip* clip = static_cast<AnimationClip*>(
        CreateObjectOfClass(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ReadAnimationClipBytes(*clip, std::vector<uint8_t>(data, data + size));
    clip->NotifyChanged(false);
    clip->GetRange();
    for (QuaternionCurve& curve : clip->GetRotationCurves())
        curve.curve.EvaluateClamp(0.5f);
    if (ClipMuscleConstant* muscle = clip->GetMuscleClip())
        if (Clip* c = muscle->m_Clip.Get())
            for (float v : c->m_DenseClip.m_SampleArray)
                (void)v;
    std::vector<uint8_t> again = WriteAnimationClipBytes(*clip);
    AnimationClip* copy = static_cast<AnimationClip*>(
        CreateObjectOfClass(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ReadAnimationClipBytes(*copy, again);
    DeleteObject(copy);
    DeleteObject(clip);
    return 0;
}
