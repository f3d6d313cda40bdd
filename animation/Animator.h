#pragma once

#include <cstdint>

#include "animation/AnimatorController.h"
#include "animation/AnimatorRecorder.h"
#include "animation/AnimatorSceneBindings.h"
#include "animation/Avatar.h"
#include "animation/CrossReference.h"
#include "animation/KinervaMemory.h"
#include "animation/kinerva/AvatarEvaluation.h"
#include "core/Behaviour.h"
#include "core/PPtr.h"
#include "foundation/DynamicArray.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"

class AnimationClip;
class Renderer;
class Transform;
struct ClipSetBindings;

// Everything an animator creates when it binds its avatar and controller; null when absent.
struct AnimatorBindings
{
    kinerva::AvatarConstant* avatarConstant;
    kinerva::AvatarInput* input;
    kinerva::AvatarOutput* output;
    kinerva::AvatarMemory* memory;
    kinerva::AvatarWorkspace* workspace;
    const kinerva::ControllerConstant* controller;
    kinerva::ControllerMemory* controllerMemory;
    kinerva::AnimationSetMemory* setMemory;
    SceneValueBindings* genericBindings;
    AvatarSkeletonBinding* transformBindings;
    uint32_t avatarMemorySize;  // the contiguous block's size once compacted, else 0
    bool ownsAvatarConstant;
    // The workspace's controller workspace and the output's values were made, so that the ready
    // check need not read those records, which the jobs write beside.
    bool controllerPartsMade;
};

// The component (class 95) that drives its hierarchy from an animator controller and an avatar:
// it binds the runtime's records to its transforms and properties, and the AnimatorManager runs
// its frame steps (controller and avatar evaluation in a job, events and root motion on the main
// thread, the write-out in a job and the notifications and property writes on the main thread).
class Animator : public Behaviour
{
public:
    QUARN_CLASS_PREAMBLE(Animator, Behaviour)

    enum CullingMode
    {
        kCullingAlwaysAnimate = 0,
        kCullingBasedOnRenderers = 1,
    };

    Animator(MemoryLabel label, ObjectCreationMode mode);
    ~Animator() override;
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override {}
    void ResetDefaults() override;
    void Deactivate(int deactivateOperation) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    QUARN_DECLARE_SERIALIZE(Animator)

    static void InitializeClass();
    static void CleanupClass();

    // ----- Settings
    Avatar* GetAvatar() const { return m_Avatar.Dereference(); }
    void SetAvatar(Avatar* avatar);
    RuntimeAnimatorController* GetController() const { return m_Controller.Dereference(); }
    void SetController(RuntimeAnimatorController* controller);
    int GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(int mode);
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool animatePhysics);
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }
    bool GetFireEvents() const { return m_FireEvents; }
    void SetFireEvents(bool fire) { m_FireEvents = fire; }

    // ----- Bindings
    void CreateBindings();
    void ClearBindings();
    // Binds first when the avatar or controller records are missing; the check itself is inline,
    // since the manager asks it of every animator in every phase.
    bool IsReady()
    {
        if (m_Bindings.memory == nullptr || m_Bindings.controllerMemory == nullptr)
            CreateBindings();
        const AnimatorBindings& b = m_Bindings;
        return b.memory != nullptr && b.controllerMemory != nullptr && b.controllerPartsMade && b.input != nullptr &&
               b.setMemory != nullptr && b.genericBindings != nullptr;
    }
    bool HasController() const { return !m_Controller.IsNull(); }
    // No avatar is no human, told without a look-up.
    bool IsHuman() const { return !m_Avatar.IsNull() && AvatarIsHuman(); }
    const AnimatorBindings& GetBindings() const { return m_Bindings; }
    Transform* FindAvatarRoot();

    // ----- Culling and the manager's lists
    void SetupCulling();
    void UnregisterRenderers();
    void SetVisible(bool visible);
    bool IsVisible() const { return m_Visible; }
    const dynamic_array<Renderer*>& GetRenderers() const { return m_Renderers; }
    using Super::UpdateManagerRegistration;
    // Listed in the manager while it has a controller and is added to the manager.
    void UpdateManagerRegistration();
    int GetFrameListIndex() const { return m_FrameListIndex; }
    int GetPhysicsListIndex() const { return m_PhysicsListIndex; }
    void SetFrameListIndex(int index) { m_FrameListIndex = index; }
    void SetPhysicsListIndex(int index) { m_PhysicsListIndex = index; }

    // ----- Frame steps
    void PrepareDeltaTime(float dt);
    static int UpdateJob(void* animator);
    void FireAnimationEvents();
    void ApplyMotion();
    // FireAnimationEvents and ApplyMotion when both are quiet: no event to fire, no recorder
    // playback, nobody to take "OnAnimatorMove" or "OnAnimatorMoveBuiltin" and no root motion to
    // apply, so all they do is copy the transform's pose into the avatar memory. Returns false, with
    // nothing done, otherwise. Quiet steps run no other code, write only this animator's memory and
    // read transforms, which no update job touches, so they may run while other animators' update
    // jobs do.
    bool TryQuietUpdateSteps();
    // Whether PrepareDeltaTime only sets the input's delta time (no recorder playback or rewind), so
    // that the update job may do it on its own thread (PrepareDeltaTimeInJob).
    bool PreparesDeltaTimeInJob() const { return !RecorderDrivesMotion(); }
    void PrepareDeltaTimeInJob(float dt)
    {
        if (m_Bindings.input != nullptr)
            m_Bindings.input->m_DeltaTime = dt * m_Speed;
    }
    // In the update job, after UpdateJob: true when TryQuietUpdateSteps would find the steps quiet
    // and its copy of the transform's pose into the avatar memory would change nothing, so the main
    // thread has nothing to do for this animator. Reads only, resolves nothing (no cached pointer is
    // written), and answers false whenever that cannot be told so: the main thread then asks
    // TryQuietUpdateSteps as before.
    // `clipsHaveNoEvents`: ControllerClipsHaveNoEvents as the main thread found it before the group.
    bool UpdateStepsQuietInJob(bool clipsHaveNoEvents) const;
    // Main thread: no clip of the controller has events (so none played can fire any).
    bool ControllerClipsHaveNoEvents() const;
    int32_t GetControllerInstanceID() const { return m_Controller.GetInstanceID(); }
    void ApplyBuiltinRootMotion();
    // The humanoid output passes: the pose to the body skeleton with foot IK, then (when the IK-pass
    // flag is set) the goals and look-at and the avatar skeleton's pose.
    static int AvatarPoseJob(void* animator);
    static int AvatarIKJob(void* animator);
    void SendOnAnimatorIK(int layer);
    static int WriteSkeletonPoseJob(void* animator);
    // The last write-out group's job: WriteSkeletonPoseJob, then (when SetMarkTransformsInJob asked
    // for it) the message-free half of the hierarchy's change notification, so that WriteOutput can
    // leave only the avatar root's own messages to the main thread.
    static int WriteSkeletonPoseAndMarkJob(void* animator);
    // Main thread, before that group: whether its job may mark the hierarchy (the animator active).
    void SetMarkTransformsInJob(bool mark) { m_MarkTransformsInJob = mark; }
    // The main-thread write-out: the change notification, the exposed transforms, the property and
    // reference values, the recorder. `marksTrusted`: nothing ran on the main thread since the last
    // write-out group that could have changed the hierarchy, the transforms' listeners or their
    // change flags, so a hierarchy that group's job marked needs no walk here. Returns whether this
    // write-out kept that true for the animators after it: false when it walked the hierarchy with
    // messages, wrote exposed transforms, property or reference values or recorded, any of which
    // can run other code.
    bool WriteOutput(float dt, bool marksTrusted = false);
    // WriteOutput when it is quiet and touches nothing another animator's write-out job does: the
    // job marked the hierarchy, the marks are trusted, the avatar root is the animator's own
    // transform with no parent and only this animator takes its change messages, and there are no
    // property or reference values and no recording. Returns false, with nothing done, otherwise.
    bool TryQuietWriteOutput(float dt, bool marksTrusted);
    // The conditions of TryQuietWriteOutput but the marks' trust; reads only and resolves nothing,
    // so a job may ask (an unresolved reference answers false).
    bool WriteOutputIsQuiet() const;
    // In the last write-out job, after the marking: true when TryQuietWriteOutput (with the marks
    // trusted) would find the write-out quiet and the root's own message would change nothing
    // (the avatar position already holds the root's pose), so that all it leaves is the first
    // evaluation's flag, which this clears. Reads only otherwise, resolves nothing, sends nothing.
    bool TryQuietWriteOutputInJob(float dt);
    const Vector3f& GetDeltaPosition() const { return m_DeltaPosition; }
    const Quaternionf& GetDeltaRotation() const { return m_DeltaRotation; }
    void OnTransformChanged(int flags);

    // ----- Sampling a clip (AnimatorSample.cpp)
    // Poses the hierarchy from a generic or humanoid clip at `time` through a one-state controller
    // built in the sampling arena, leaving the animator's own records alone. False, with nothing
    // written, for a legacy clip, a clip without muscle clip or when nothing could be bound: the
    // caller then evaluates the clip's curves itself. The arena lives until the next call,
    // ClearBindings or destruction.
    bool Sample(AnimationClip& clip, float time);
    const AnimatorBindings& GetSamplingBindings() const { return m_SamplingBindings; }
    const kinerva::memory::ChainedAllocator& GetSamplingArena() const { return m_SamplingArena; }

    // ----- Recorder (AnimatorRecording.cpp)
    enum RecorderMode
    {
        kRecorderOff = 0,
        kRecorderPlayback = 1,
        kRecorderRecord = 2,
    };
    AnimatorRecorder& GetRecorder() { return m_Recorder; }
    int GetRecorderMode() const { return m_RecorderMode; }
    void SetRecorderMode(int mode) { m_RecorderMode = mode; }
    float GetPlaybackTime() const { return m_PlaybackTime; }
    void SetPlaybackTime(float time) { m_PlaybackTime = time; }
    float GetPendingPlaybackDelta() const { return m_PendingPlaybackDelta; }
    void SetLogRecorderWarnings(bool log) { m_LogRecorderWarnings = log; }
    // Records a frame at dt × speed when recording forwards.
    void RecordFrame(float dt);
    // Restores the recorded frame in force at `time`; the rest up to `time` becomes the next delta.
    void PlaybackRecorder(float time);
    // Makes the AvatarMemory with everything it reaches one block of the animator's allocator.
    void CompactAvatarMemory();
    void LogRecorderWarning(const char* message);

    // ----- What the animation module reads (the skinned renderers' access)
    // The output skeleton pose in global space once the write-out made it, else null.
    const kinerva::SkeletonPose* GetGlobalSpaceSkeletonPose() const;
    // The bound avatar constant (the avatar asset's or the default one), or null when unbound.
    const kinerva::AvatarConstant* GetAvatarConstant() const { return m_Bindings.avatarConstant; }

    // The controller's parameter and layer-state access (null / -1 when not bound).
    kinerva::ValueArray* GetParameterValues();
    int32_t FindParameter(uint32_t id, uint32_t& type) const;

    // The controller's parameters by name hash, as scripts set and read them
    // (AnimatorParameters.cpp). The bool calls reach triggers too, which share the bool slots; the
    // trigger calls reach triggers only, and a transition that takes a trigger resets it. An
    // unknown parameter, one of another type or an animator that cannot bind: the setters do
    // nothing and the getters give 0 / false. Each call binds the animator first when it is not.
    void SetFloatParameter(int32_t id, float value);
    float GetFloatParameter(int32_t id);
    void SetIntegerParameter(int32_t id, int32_t value);
    int32_t GetIntegerParameter(int32_t id);
    void SetBoolParameter(int32_t id, bool value);
    bool GetBoolParameter(int32_t id);
    void SetTriggerParameter(int32_t id);
    void ResetTriggerParameter(int32_t id);
    const kinerva::StateMachineMemory* GetLayerStateMachine(int layer) const;
    const kinerva::StateMachineOutput* GetLayerStateMachineOutput(int layer) const;

private:
    // The controller's values and the slot of the parameter with that ID when it is of the type
    // (kBoolType also takes a trigger), the animator bound; else null.
    kinerva::ValueArray* FindParameterSlot(int32_t id, uint32_t type, uint32_t& slot);
    static void OnRendererEvent(void* userData, Object* sender, int kind);
    bool AvatarIsHuman() const;
    // Both bind into `b` with records from `allocator` (the animator's own, or the sampling
    // arena's). BindAvatar returns the avatar root it found; BindController binds below it.
    Transform* BindAvatar(const kinerva::AvatarConstant* constant, AnimatorBindings& b,
                          kinerva::memory::Allocator& allocator);
    void BindController(const kinerva::ControllerConstant& controller, const ClipSetBindings& bindings,
                        Transform* avatarRoot, AnimatorBindings& b, kinerva::memory::Allocator& allocator);
    // Frees every record of `b` (unregistering its bound objects' events) and empties it.
    static void ReleaseBindings(AnimatorBindings& b, kinerva::memory::Allocator& allocator);
    Transform* FindAvatarRoot(const kinerva::AvatarConstant* avatar);
    void ReleaseSamplingArena();
    // A humanoid's pose from a sampled muscle clip (its default pose without one) through the
    // sampling bindings' humanoid output passes into the transforms below `root`.
    void PoseHumanoid(Transform& root, const kinerva::ControllerConstant* controller,
                      const ClipMuscleConstant* clip, const float* sampled);
    SceneBindingLayout Layout() const
    {
        return m_HasTransformHierarchy ? kSceneLayoutHierarchy : kSceneLayoutOptimized;
    }
    bool HasRootMotionInPlay() const;
    // The job half of WriteOutput's change notification; sets m_TransformsMarked.
    void MarkWrittenTransforms();

    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    int32_t m_CullingMode = kCullingAlwaysAnimate;
    bool m_ApplyRootMotion = true;
    bool m_AnimatePhysics = false;
    bool m_HasTransformHierarchy = true;

    int m_FrameListIndex = -1;
    int m_PhysicsListIndex = -1;
    bool m_Visible = false;
    kinerva::memory::KinervaAllocator m_Allocator;
    AnimatorBindings m_Bindings{};
    Transform* m_AvatarRoot = nullptr;
    float m_Speed = 1.0f;
    bool m_FireEvents = true;
    dynamic_array<Renderer*> m_Renderers;
    CrossReferenceNode m_AvatarNode;
    CrossReferenceNode m_ControllerNode;

    kinerva::memory::ChainedAllocator m_SamplingArena;
    AnimatorBindings m_SamplingBindings{};
    ClipSetBindings* m_SamplingClipSet = nullptr;

    AnimatorRecorder m_Recorder;
    int m_RecorderMode = kRecorderOff;
    float m_PlaybackTime = 0;
    float m_PendingPlaybackDelta = 0;
    bool m_LogRecorderWarnings = true;
    // Playing a recording back, or rewinding one (recording at a negative speed): the recorder then
    // sets the delta time and the transform follows the recorded avatar position.
    bool RecorderDrivesMotion() const
    {
        return m_RecorderMode == kRecorderPlayback || (m_RecorderMode == kRecorderRecord && m_Speed < 0);
    }

    // What the animator's jobs write each phase, with a cache line of padding on either side: the
    // main thread reads the members above every phase, and sharing a line with these would move
    // the line between its core and the job's core on every write.
    char m_JobWrittenPadBefore[64];
    Vector3f m_DeltaPosition;
    Quaternionf m_DeltaRotation;
    // Set by the last write-out job: whether it may mark the hierarchy, and whether it did.
    bool m_MarkTransformsInJob = false;
    bool m_TransformsMarked = false;
    char m_JobWrittenPadAfter[64];
};
