#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "animation/AnimationClip.h"
#include "animation/CrossReference.h"
#include "animation/KinervaMemory.h"
#include "core/ClassIDs.h"
#include "core/NamedObject.h"
#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"

namespace kinerva
{
struct ControllerConstant;
}

// The asset base the Animator refers to: the animators that use a controller (users) and the
// clips it uses (dependencies), both as cross-reference lists.
class RuntimeAnimatorController : public NamedObject
{
public:
    QUARN_CLASS_PREAMBLE(RuntimeAnimatorController, NamedObject)

    RuntimeAnimatorController(MemoryLabel label, ObjectCreationMode mode);
    ~RuntimeAnimatorController() override;

    virtual const kinerva::ControllerConstant* GetAsset() = 0;
    virtual void* GetAnimationSetBindings() = 0;
    virtual std::vector<PPtr<AnimationClip>> GetAnimationClips() = 0;
    // Entry `index` of GetAnimationClips (null out of range), without copying the list.
    virtual AnimationClip* GetAnimationClip(size_t index);
    virtual std::string StringFromID(uint32_t id) const = 0;
    // Clears the dependencies and links every clip of GetAnimationClipsToRegister that resolves.
    virtual void RebuildDependencies();
    virtual std::vector<PPtr<AnimationClip>> GetAnimationClipsToRegister() = 0;

    CrossReferenceList& GetUsers() { return m_Users; }
    CrossReferenceList& GetDependencies() { return m_Dependencies; }
    void NotifyUsers();

    QUARN_DECLARE_SERIALIZE(RuntimeAnimatorController)

protected:
    CrossReferenceList m_Users;
    CrossReferenceList m_Dependencies;
};

// A compiled state-machine controller read from data: the constant in the asset's own arena
// (reserved at the stored size so it lands in one block), the names of its IDs and its clips.
// A constant the runtime could not evaluate safely is refused at load with an error naming why.
class AnimatorController : public RuntimeAnimatorController
{
public:
    QUARN_CLASS_PREAMBLE(AnimatorController, RuntimeAnimatorController)

    AnimatorController(MemoryLabel label, ObjectCreationMode mode);
    ~AnimatorController() override;
    void CheckConsistency() override {}

    const kinerva::ControllerConstant* GetAsset() override { return m_Controller; }
    // The clip set bindings of the constant and clips, built on first use; a ClipSetBindings.
    void* GetAnimationSetBindings() override;
    // Dropped whenever a clip changes; the next user builds them again.
    void ReleaseAnimationSetBindings();
    std::vector<PPtr<AnimationClip>> GetAnimationClips() override;
    AnimationClip* GetAnimationClip(size_t index) override;
    std::string StringFromID(uint32_t id) const override;
    std::vector<PPtr<AnimationClip>> GetAnimationClipsToRegister() override { return GetAnimationClips(); }

    // Replaces the constant with a copy of `constant` made by a write and read walk (the data
    // builder's way in), with its ID names and clips.
    void SetController(const kinerva::ControllerConstant* constant, const std::map<uint32_t, std::string>& names,
                       const std::vector<PPtr<AnimationClip>>& clips);
    uint32_t GetControllerSize() const { return m_ControllerSize; }
    kinerva::memory::ChainedAllocator& GetArena() { return m_Arena; }

    QUARN_DECLARE_SERIALIZE(AnimatorController)

private:
    void DropConstant();

    std::vector<PPtr<AnimationClip>> m_AnimationClips;
    kinerva::memory::ChainedAllocator m_Arena;
    kinerva::ControllerConstant* m_Controller = nullptr;
    uint32_t m_ControllerSize = 0;
    void* m_AnimationSetBindings = nullptr;
    kinerva::memory::KinervaAllocator m_BindingsAllocator;
    std::map<uint32_t, std::string> m_TOS;
};
