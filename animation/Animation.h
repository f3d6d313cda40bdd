#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "animation/AnimationClip.h"
#include "animation/AnimationManager.h"
#include "animation/AnimationState.h"
#include "core/Behaviour.h"
#include "core/PPtr.h"

class Renderer;
class Transform;

// One bound property of the component's hierarchy (see AnimationBinding.cpp).
struct BoundCurve
{
    int32_t targetInstanceID = 0;
    void* target = nullptr;
    uint32_t bindType = 0;
    uint32_t stateMask = 0;
    Object* targetObject = nullptr;
};

// The legacy animation component (class 111): one AnimationState per legacy clip of its list (and
// per queued clone), played, cross-faded, blended, queued, synchronised and sampled into the
// properties of its game-object hierarchy once a frame (or once a fixed step when it animates
// physics). Main thread only.
class Animation : public Behaviour
{
public:
    QUARN_CLASS_PREAMBLE(Animation, Behaviour)

    enum PlayMode
    {
        kStopSameLayer = 0,
        kPlayQueuedDeprecated = 1,
        kStopAll = 4,
    };
    enum QueueMode
    {
        kCompleteOthers = 0,
        kPlayNow = 2,
    };
    enum CullingType
    {
        kCulling_AlwaysAnimate = 0,
        kCulling_BasedOnRenderers = 1,
    };
    enum DirtyFlags : uint32_t
    {
        kRebindDirty = 1,
        kResortDirty = 2,
    };
    static constexpr int kMaxActiveStates = 32;
    typedef std::vector<AnimationState*> AnimationStates;

    struct QueuedAnimation
    {
        int mode;
        int reserved;
        float fadeTime;
        AnimationState* state;
    };

    Animation(MemoryLabel label, ObjectCreationMode mode);
    ~Animation() override;
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void Deactivate(int deactivateOperation) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    QUARN_DECLARE_SERIALIZE(Animation)

    static void InitializeClass();
    static void CleanupClass();

    // ----- Clips
    AnimationClip* GetClip() const { return m_Animation.Dereference(); }
    void SetClip(AnimationClip* clip) { m_Animation = PPtr<AnimationClip>(clip); }
    // The default clip by reference, resolved only when it is used.
    void SetClipReference(PPtr<AnimationClip> clip) { m_Animation = clip; }
    std::vector<PPtr<AnimationClip>>& GetClips() { return m_Animations; }
    void SetClips(const std::vector<PPtr<AnimationClip>>& clips);
    int GetClipCount() const { return static_cast<int>(m_Animations.size()); }
    void AddClip(AnimationClip& clip, const std::string& newName, int firstFrame, int lastFrame, bool addLoopFrame);
    void AddClip(AnimationClip& clip);
    void RemoveClip(AnimationClip& clip);
    void RemoveClipByName(const std::string& name);

    // ----- Playback
    bool Play(const std::string& name, int playMode);
    bool PlayDefaultAnimation(int playMode);
    void PlayState(AnimationState& state, int playMode);
    void CrossFade(const std::string& name, float fadeLength, int playMode);
    void CrossFadeState(AnimationState& target, float fadeLength, int playMode, bool stopQueued);
    void Blend(const std::string& name, float targetWeight, float fadeLength);
    AnimationState* QueueCrossFade(const std::string& name, float fadeLength, int queueMode, int playMode);
    AnimationState* QueueCrossFadeState(AnimationState& state, float fadeLength, int queueMode, int playMode);
    void Stop();
    void StopByName(const std::string& name);
    void Rewind();
    void RewindByName(const std::string& name);
    bool IsPlaying() const;
    bool IsPlayingByName(const std::string& name);
    void SyncLayer(int layer);
    void Sample();

    // ----- States
    void BuildAnimationStates();
    AnimationState* GetState(const std::string& name);
    AnimationState* GetState(AnimationClip* clip);
    AnimationStates& GetStates() { return m_AnimationStates; }
    int GetStateCount();
    AnimationState* GetStateAtIndex(int index);
    void SortStates();
    const std::vector<QueuedAnimation>& GetQueue() const { return m_Queue; }

    // ----- Settings
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode);
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool animatePhysics);
    int GetCullingType() const { return m_CullingType; }
    void SetCullingType(int type);

    // ----- Update lists and culling
    void UpdateAnimation(double time);
    bool IsLinked() const { return m_AnimationManagerNode.IsInList(); }
    bool IsVisible() const { return m_Visible; }
    void RegisterCullingRenderers();
    void UnregisterCullingRenderers();
    void RecomputeVisibility();
    void SetVisible(bool visible);
    const std::vector<Renderer*>& GetCullingRenderers() const { return m_CullingRenderers; }
    static void OnRendererEvent(void* userData, Object* sender, int kind);

    // ----- Binding and blending (AnimationBinding.cpp)
    void SampleInternal();
    const std::vector<BoundCurve>& GetBoundCurves() const { return m_BoundCurves; }
    uint32_t GetDirtyFlags() const { return m_DirtyMask; }

private:
    void DeleteAllStates();
    void DeleteState(size_t index);
    void MergeDirtyFlags(AnimationState& state);
    AnimationState* CreateQueuedClone(AnimationState& state);
    bool HasState(const AnimationState& state) const;
    void UpdateQueuedAnimations(bool& needsSampling);
    void SynchronizeLayer(int layer);
    void LogNotFound(const std::string& name) const;
    void LogNotAttached(const AnimationState& state) const;
    void LogNotLegacy(AnimationClip& clip) const;
    int WrapModeFor(AnimationClip& clip) const;
    void ReleaseBindings();
    void ValidateBindings();
    void RebuildBindings();
    bool BuildActiveStates();
    void BlendActiveStates();
    void BlendAllStates();
    void ApplyAdditiveStates();
    void NotifyAnimatedTransforms();

    PPtr<AnimationClip> m_Animation;
    std::vector<PPtr<AnimationClip>> m_Animations;
    int32_t m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    int32_t m_CullingType = 0;

    bool m_Visible = false;
    std::vector<Transform*> m_AnimatedTransforms;
    uint32_t m_TransformChangeMask = 0;
    std::vector<Renderer*> m_CullingRenderers;
    std::vector<BoundCurve> m_BoundCurves;
    // The ID map's removal count when every binding was last found alive (valid only while
    // m_BindingsChecked): until it moves, the same look-ups give the same answers.
    uint32_t m_CheckedRemovals = 0;
    bool m_BindingsChecked = false;
    AnimationStates m_AnimationStates;
    AnimationState* m_ActiveStates[kMaxActiveStates] = {};
    int m_ActiveStateCount = 0;
    // The layer weights the active-state blend computed last and what they were computed from
    // (which states take part, their layers and weights): the same inputs give the same weights.
    struct LayerWeightMemo
    {
        int count = -1;
        uint32_t mask = 0;
        int layers[kMaxActiveStates];
        float weights[kMaxActiveStates];
        float out[kMaxActiveStates];
    };
    LayerWeightMemo m_LayerWeightMemo;
    uint32_t m_DirtyMask = 0;
    AnimationListNode m_AnimationManagerNode;
    std::vector<int> m_SyncedLayers;
    std::vector<QueuedAnimation> m_Queue;
};

// The material attribute of a float curve on class 21: "[n]" selects material n (a negative or
// non-numeric index leaves the curve unbound), the rest names a float property or, after a dot,
// one component of a vector (x/r, y/g, z/b, w/a: bits 28-31) or of the texture's scale-and-offset
// vector (s..x, s..y, o..x, o..y). The bind type's low 4 bits are the kind (11 float, 12 vector
// component, 13 scale-and-offset component), bits 4-23 the property ID.
bool ResolveMaterialAttribute(const std::string& attribute, int& materialIndex, uint32_t& bindType);

// A float or bool field (or a material or sprite reference, bound but never written) of the
// object, found by its dot-separated field path in the type tree of the object's class; false
// for any other field or a path that names none.
bool ResolveFieldAttribute(Object& object, const std::string& attribute, BoundCurve& bound);
// Frees the per-class type trees the bindings built.
void FreeBindingTypeTrees();
// One curve of a clip (path below the root, class ID, attribute) bound as the legacy component
// binds it: a transform's "m_LocalPosition", "m_LocalRotation" or "m_LocalScale" (targetObject
// the Transform), a game object's "m_IsActive", a renderer's material property, a skinned mesh
// renderer's "blendShape.<name>" (kind 7, the shape's index in bits 4 and up), a float or bool
// field of a native component, or one of the managed instance of the first behaviour running the
// script `scriptInstanceID` (any script when 0) on that object. False (bound cleared) when the
// path finds no transform or the attribute nothing bindable.
bool BindCurveToTarget(Transform& root, const std::string& path, int classID, const std::string& attribute,
                       BoundCurve& bound, int32_t scriptInstanceID = 0);
// Writes a value to a bound target other than a transform; false for transform bindings and for
// a material slot the renderer lacks.
bool WriteBoundCurveValue(const BoundCurve& bound, float value);
