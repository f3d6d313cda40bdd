#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "animation/AnimatorController.h"
#include "animation/CrossReference.h"
#include "animation/KinervaMemory.h"
#include "core/PPtr.h"
#include "foundation/DynamicArray.h"

// One substitution of an override controller: the clip the borrowed controller plays and the clip
// played in its place.
struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;

    static const char* GetTypeString() { return "AnimationClipOverride"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_OriginalClip, "m_OriginalClip");
        transfer.Transfer(m_OverrideClip, "m_OverrideClip");
    }
};

// A controller asset (class 221) that borrows the state machine of another controller and plays
// other clips in it: every query goes to the borrowed controller with the clips substituted,
// index for index, so the compiled controller's clip indices stay valid. It builds and caches its
// own clip set bindings from the substituted list and drops them (telling its animators to rebind)
// whenever the borrowed controller or one of its clips changes. A missing borrowed controller
// makes every query answer empty or null. Main thread only.
class AnimatorOverrideController : public RuntimeAnimatorController
{
public:
    static constexpr int kClassID = 221;
    typedef RuntimeAnimatorController Super;

    AnimatorOverrideController(MemoryLabel label, ObjectCreationMode mode);
    ~AnimatorOverrideController() override;
    int GetClassID() const override { return kClassID; }
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override {}

    // The borrowed controller's constant, or null.
    const kinerva::ControllerConstant* GetAsset() override;
    // The cached clip set bindings (a ClipSetBindings), built first when there are none; null
    // while the borrowed controller or its constant is missing.
    void* GetAnimationSetBindings() override;
    // The borrowed clip list with each clip replaced by the override of the first pair naming it,
    // when that override resolves.
    std::vector<PPtr<AnimationClip>> GetAnimationClips() override;
    std::string StringFromID(uint32_t id) const override;
    // As GetAnimationClips, but a pair's override stands even when it does not resolve.
    std::vector<PPtr<AnimationClip>> GetAnimationClipsToRegister() override;

    void BuildAnimationSet();
    void ClearAnimationSet();

    RuntimeAnimatorController* GetController() const { return m_Controller.Dereference(); }
    // Links this object into the controller's users (unlinking it from the previous one) and
    // tells this object's users.
    void SetController(RuntimeAnimatorController* controller);
    dynamic_array<AnimationClipOverride>& GetClips() { return m_Clips; }
    // Replaces the pairs; the cached set is dropped and the users told.
    void SetClips(const dynamic_array<AnimationClipOverride>& clips);
    bool HasAnimationSet() const { return m_AnimationSet != nullptr; }

    QUARN_DECLARE_SERIALIZE(AnimatorOverrideController)

private:
    // The override for `original` under the substitution rules; `requireResolved` says whether
    // an override that does not resolve falls back to the original.
    PPtr<AnimationClip> Substitute(const PPtr<AnimationClip>& original, bool requireResolved) const;
    std::vector<PPtr<AnimationClip>> SubstitutedClips(bool requireResolved);

    PPtr<RuntimeAnimatorController> m_Controller;
    dynamic_array<AnimationClipOverride> m_Clips;
    void* m_AnimationSet = nullptr;
    kinerva::memory::KinervaAllocator m_SetAllocator;
    CrossReferenceNode m_ControllerNode;
};
