#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "animation/AnimationEvent.h"
#include "animation/ClipCurves.h"
#include "animation/CrossReference.h"
#include "animation/KinervaMemory.h"
#include "animation/MuscleClip.h"
#include "core/ClassIDs.h"
#include "core/NamedObject.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/IntrusiveListLink.h"
#include "foundation/math/AABB.h"

namespace Quarn
{
class Component;
}
using Quarn::Component;

// The abstract asset base of clips: a cross-reference list of the users (controllers) that hear
// of its changes.
class Motion : public NamedObject
{
public:
    QUARN_CLASS_PREAMBLE(Motion, NamedObject)

    Motion(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode), m_Users(this) {}
    ~Motion() override;

    // Links a user's list and this motion's list to each other.
    void LinkUser(CrossReferenceList& userList) { CrossReferenceList::LinkLists(m_Users, userList); }
    void NotifyUsers(const EngineMessage& message) { CrossReferenceList::SendMessageToAll(m_Users, message); }
    CrossReferenceList& GetUsers() { return m_Users; }

    QUARN_DECLARE_SERIALIZE(Motion)

protected:
    CrossReferenceList m_Users;
};

// The head of the list of legacy animation states that play a clip.
typedef IntrusiveListLink<void> ClipStateList;
// Called with the clip after every change, and with null when the clip goes away.
typedef void (*ClipStatesHook)(class AnimationClip* clip, ClipStateList& states);
void SetClipStatesHook(ClipStatesHook hook);

// The animation asset: editable curves by transform path (rotation, position, scale) and by
// property (float and object-reference curves), events in time order, sample rate, wrap mode and
// local bounds; for animator clips a compiled muscle clip in the clip's own block allocator and
// the binding constant. Every edit drops the compiled data. Main thread only.
class AnimationClip : public Motion
{
public:
    QUARN_CLASS_PREAMBLE(AnimationClip, Motion)

    enum AnimationType
    {
        kLegacy = 1,
        kGeneric = 2,
        kHumanoid = 3,
    };

    AnimationClip(MemoryLabel label, ObjectCreationMode mode);
    ~AnimationClip() override;
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    QUARN_DECLARE_SERIALIZE(AnimationClip)

    // Drops the compiled data when asked, tells the users, forgets the cached range and calls the
    // states hook.
    void NotifyChanged(bool dropCompiledData);

    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode) { m_WrapMode = mode; }
    bool GetCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }
    int GetAnimationType() const { return m_AnimationType; }
    void SetAnimationType(int type) { m_AnimationType = type; }
    bool IsAnimatorMotion() const { return m_AnimationType == kGeneric || m_AnimationType == kHumanoid; }

    // Sets, replaces or (curve null) removes the curve of (path, class, script, property); logs the
    // refusals as errors.
    void SetCurve(const char* path, int classID, ScriptReference script, const char* property, const AnimationCurve* curve);
    void ClearCurves();
    // Makes every rotation curve continuous; only the states hook hears of it.
    void EnsureQuaternionContinuity();

    // Inserted before any event of the same time.
    void AddEvent(const AnimationEvent& event);
    bool HasEvents() const { return !m_Events.empty(); }
    // Fires the events with from < time <= to (and one at 0 when starting at 0), or over the
    // wrapped interval when from > to, each through FireAnimationEvent.
    static void FireEvents(std::vector<AnimationEvent>& events, float from, float to, Component& receiver);
    void FireEvents(float from, float to, Component& receiver) { FireEvents(m_Events, from, to, receiver); }

    // (start, stop) over every curve and event; (0, 1) when there is nothing.
    std::pair<float, float> GetRange();
    // The muscle clip, or null (also while m_MuscleClipSize is 0).
    ClipMuscleConstant* GetMuscleClip() const { return m_MuscleClipSize != 0 ? m_MuscleClip : nullptr; }
    // A compiled muscle clip of `size` bytes taken from the clip's allocator (tests, the compiler).
    ClipMuscleConstant* CreateMuscleClip(uint32_t size);
    // After a muscle clip was built in one block of CreateMuscleClip: stores the bytes it really
    // takes plus 15 (the alignment slack of the allocator's fit test) as m_MuscleClipSize and lays
    // the clip out again at that size, as a read of the clip will. False when the clip spilled out
    // of its first block or has no muscle clip.
    bool FitMuscleClip();
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    kinerva::memory::ChainedAllocator& GetClipAllocator() { return m_ClipAllocator; }
    ClipStateList& GetStates() { return m_States; }

    std::vector<QuaternionCurve>& GetRotationCurves() { return m_RotationCurves; }
    std::vector<Vector3Curve>& GetPositionCurves() { return m_PositionCurves; }
    std::vector<Vector3Curve>& GetScaleCurves() { return m_ScaleCurves; }
    std::vector<FloatCurve>& GetFloatCurves() { return m_FloatCurves; }
    std::vector<PPtrCurve>& GetPPtrCurves() { return m_PPtrCurves; }
    std::vector<AnimationEvent>& GetEvents() { return m_Events; }
    AnimationClipBindingConstant& GetBindingConstant() { return m_ClipBindingConstant; }

    // Compresses every rotation curve (logs once when a curve starts before time 0).
    void CompressRotationCurves(std::vector<CompressedAnimationCurve>& out) const;
    // False (the rotation curves emptied) when a packed curve is inconsistent.
    bool DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& in);

private:
    void DropCompiledData();
    void ClearAll();

    kinerva::memory::ChainedAllocator m_ClipAllocator;
    ClipStateList m_States;
    float m_SampleRate = 60;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int32_t m_WrapMode = 0;
    std::vector<QuaternionCurve> m_RotationCurves;
    std::vector<Vector3Curve> m_PositionCurves;
    std::vector<Vector3Curve> m_ScaleCurves;
    std::vector<FloatCurve> m_FloatCurves;
    std::vector<PPtrCurve> m_PPtrCurves;
    std::vector<AnimationEvent> m_Events;
    int32_t m_AnimationType = kLegacy;
    ClipMuscleConstant* m_MuscleClip = nullptr;
    uint32_t m_MuscleClipSize = 0;
    AnimationClipBindingConstant m_ClipBindingConstant;
    std::pair<float, float> m_CachedRange{0.0f, 0.0f};
    AABB m_Bounds;
};
