// Reads arbitrary bytes as an Animation component's serialized form (clip references, wrap mode,
// flags, culling type); whatever was read must write and read again, and the component's clip
// list and settings must be usable.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "animation/Animation.h"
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
    Animation* animation =
        static_cast<Animation*>(CreateObjectOfClass(Animation::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ReadObjectBytes(*animation, std::vector<uint8_t>(data, data + size));
    // The game-object word read from raw bytes is not remapped as a file's loader would; the
    // component stays detached so only its own fields are exercised.
    animation->SetGameObjectInternal(nullptr);
    if (animation->GetCullingType() == 2 || animation->GetCullingType() == 3)
        __builtin_trap();
    animation->GetStateCount();
    animation->IsPlaying();
    std::vector<uint8_t> again = WriteObjectBytes(*animation);
    Animation* copy = static_cast<Animation*>(CreateObjectOfClass(Animation::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ReadObjectBytes(*copy, again);
    DeleteObject(copy);
    DeleteObject(animation);
    return 0;
}
