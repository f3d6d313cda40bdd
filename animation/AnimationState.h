#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "animation/AnimationClip.h"
#include "core/PPtr.h"

class Transform;

class Animation;

// Script wrap modes; no other value is a wrap mode.
enum WrapMode
{
    kWrapDefault = 0,
    kWrapOnce = 1,
    kWrapLoop = 2,
    kWrapPingPong = 4,
    kWrapClampForever = 8,
};

// The time t mapped into [start, stop] by the wrap mode (single precision). An empty range under
// Loop or PingPong gives its start.
float WrapTime(float t, const std::pair<float, float>& range, int wrapMode);

// One playback cursor of a legacy animation component over one clip: time, speed, wrap mode,
// weight fading, the automatic fade-out at the end, the events between two updates and the set of
// transforms it animates. Created and owned by the component; main thread only.
class AnimationState
{
public:
    enum Flags : uint32_t
    {
        kFading = 0x1,
        kEnabled = 0x2,
        kStopWhenFaded = 0x4,
        kAutoCleanup = 0x8,
        kOwnsCurves = 0x10,
        kFadeOutStarted = 0x20,
        kCleanupPending = 0x40,
        kHasEvents = 0x80,
        kIsClone = 0x100,
        kEventStateMask = 0x600,
        kEventsInStep = 0x000,
        kEventsFindIndex = 0x200,
        kEventsNoneAhead = 0x400,
        kEventsPaused = 0x600,
    };
    enum BlendMode
    {
        kBlend = 0,
        kAdditive = 1,
    };
    // The fixed weight a just-stopped state is sampled with once more (the float 0x38D1ECC8).
    static const float kStoppedSampleWeight;

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const std::string& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone);

    // The per-binding curve array (one entry per binding, filled by the component).
    void AllocateCurves(int count);
    void FreeCurves();
    void ShareCurves(AnimationState& other);
    const void** GetCurves() const { return m_CurveBindings; }
    int GetCurveCount() const { return m_CurveCount; }

    void SetTime(float time);
    void SetSpeed(float speed);
    void SetWrapMode(int mode);
    void SetEnabled(bool enabled);
    void Stop();
    void SetWeightTarget(float target, float length, bool stopWhenFaded);
    void SetWeightImmediate(float weight, bool stopWhenFaded);
    void SetFadeOutLength(float length) { m_FadeOutLength = length; }

    // Advances to the global time, delivering the clip's events to the component's scripts; 1 when
    // the state stopped during this update.
    int UpdateAnimation(double globalTime, Component& owner);
    bool ShouldMixTransform(Transform& transform);
    void AddMixingTransform(Transform& transform, bool recursive);
    void RemoveMixingTransform(Transform& transform);

    void SetupUnstoppedState();
    void CleanupUnstoppedState();

    // Reads the clip's range and events again (clip valid) or forgets the clip.
    void OnClipChanged(bool valid);

    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    const std::string& GetParentName() const { return m_ParentName; }
    void SetParentName(const std::string& name) { m_ParentName = name; }
    AnimationClip* GetClip() const { return m_Clip; }
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    float GetTargetWeight() const { return m_TargetWeight; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    double GetTime() const { return m_Time; }
    float GetWrappedTime() const { return m_WrappedTime; }
    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer) { m_Layer = layer; }
    float GetSpeed() const { return m_Speed; }
    float GetSyncedSpeed() const { return m_SyncedSpeed; }
    void SetSyncedSpeed(float speed) { m_SyncedSpeed = speed; }
    float GetStopTime() const { return m_StopTime; }
    float GetFadeOutLength() const { return m_FadeOutLength; }
    int GetWrapMode() const { return m_WrapMode; }
    int GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int mode) { m_BlendMode = mode; }
    int GetEventIndex() const { return m_EventIndex; }
    uint32_t GetEventState() const { return m_Flags & kEventStateMask; }
    float GetLength() const { return m_ClipRange.second; }
    const std::pair<float, float>& GetClipRange() const { return m_ClipRange; }

    bool GetEnabled() const { return (m_Flags & kEnabled) != 0; }
    bool IsFading() const { return (m_Flags & kFading) != 0; }
    bool IsClone() const { return (m_Flags & kIsClone) != 0; }
    bool HasFlag(uint32_t flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(uint32_t flag, bool on) { m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag); }
    uint32_t GetFlags() const { return m_Flags; }

    // Bit 0: the clip changed (rebind); bit 1: resort.
    int GetDirtyMask() const { return m_DirtyMask; }
    void ClearDirtyMask() { m_DirtyMask = 0; }

    // The managed wrapper's handle (0 when none); the scripting host owns and frees it.
    uintptr_t GetScriptHandle() const { return m_ScriptHandle; }
    void SetScriptHandle(uintptr_t handle) { m_ScriptHandle = handle; }
    // Called by the destructor with the handle still set; the scripting host installs it.
    typedef void (*ReleaseScriptHandle)(uintptr_t handle);
    static void SetReleaseScriptHandle(ReleaseScriptHandle release);

    IntrusiveListLink<void>& GetClipLink() { return m_ClipLink; }

private:
    void SetEventState(uint32_t state) { m_Flags = (m_Flags & ~kEventStateMask) | state; }
    void UpdateStopTime();
    int UpdateWeight(float dt, bool finish);
    int UpdateFading(float dt);
    // Walks the events towards x; 1 when the window is exhausted, 0 when a handler changed the state.
    int FireEvents(float x, bool forward, Component& owner, float b, double c, bool r);
    void LinkToClip(AnimationClip& clip);

    uintptr_t m_ScriptHandle = 0;
    const void** m_CurveBindings = nullptr;
    int m_CurveCount = 0;
    float m_Weight = 0;
    float m_WrappedTime = 0;
    double m_Time = 0;
    double m_LastGlobalTime = 0;
    int32_t m_Layer = 0;
    float m_Speed = 1;
    float m_SyncedSpeed = 1;
    float m_StopTime = 0;
    float m_FadeOutLength = 0;
    float m_TargetWeight = 0;
    uint32_t m_Flags = 0;
    int32_t m_EventIndex = -1;
    int32_t m_DirtyMask = 0;
    int32_t m_WrapMode = 0;
    int32_t m_BlendMode = 0;
    float m_FadeSpeed = 0;
    float m_StoppedTime = 0;
    float m_SavedWeight = 0;
    std::pair<float, float> m_ClipRange{0.0f, 0.0f};
    AnimationClip* m_Clip = nullptr;
    IntrusiveListLink<void> m_ClipLink;
    std::string m_Name;
    std::string m_ParentName;
    std::map<PPtr<Transform>, bool> m_MixingTransforms;
};

// The clip-state hook: every state of the clip reads the clip again (clip given) or loses it.
void NotifyClipStates(AnimationClip* clip, ClipStateList& states);
