/*
 * Plays one clip for a legacy animation component: it advances time, fires the events passed on
 * the way and fades the weight. m_Time runs on without wrapping, while m_WrappedTime is the
 * position in the clip. UpdateAnimation moves both, lets FireEvents walk the clip's events and
 * ends in UpdateFading, which may stop the state. The event bits in m_Flags tell whether
 * m_EventIndex still holds or must be searched again, as after a jump or a change of direction.
 * Each state with a clip also hangs in that clip's list, through which NotifyClipStates reaches
 * it.
 */
#include "animation/AnimationState.h"

#include <cmath>
#include <limits>

#include "core/Transform.h"
#include "foundation/Log.h"
#include "player/TimeManager.h"

namespace
{
constexpr float kStateInfinity = std::numeric_limits<float>::infinity();
AnimationState::ReleaseScriptHandle g_ReleaseScriptHandle = nullptr;

int Sign(float value)
{
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

float BitsToFloat(uint32_t bits)
{
    float value;
    static_assert(sizeof(value) == sizeof(bits), "32-bit float");
    __builtin_memcpy(&value, &bits, sizeof(value));
    return value;
}

double CurrentStateTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// floor((t - start) / len) for the cycle count of Loop and PingPong; 0 over an empty range.
double CycleOf(double t, float start, float len)
{
    return len > 0 ? std::floor((t - start) / len) : 0.0;
}
}  // namespace

const float AnimationState::kStoppedSampleWeight = BitsToFloat(0x38D1ECC8u);

float WrapTime(float t, const std::pair<float, float>& range, int wrapMode)
{
    const float start = range.first;
    const float stop = range.second;
    // The end itself counts as outside: over [0, 2], t = 2 gives 2 under Once and PingPong but 0
    // under Loop.
    if (t >= start && t < stop)
        return t;
    if (wrapMode == kWrapOnce || wrapMode == kWrapClampForever)
        return t >= stop ? stop : start;
    const float len = stop - start;
    const float a = t - start;
    if (wrapMode == kWrapLoop)
    {
        if (!(len > 0))
            return start;
        // floor makes times before the start wrap too: over [1, 3], t = 0 gives 1 - 1 + 2 = 2.
        return start + a - len * std::floor(a / len);
    }
    if (wrapMode == kWrapPingPong)
    {
        if (!(len > 0))
            return start;
        // One period is there and back, 2 * len. Over [0, 2], t = 3 gives 2 - |3 - 0 - 2| = 1.
        return start + (len - std::fabs(a - 2 * len * std::floor(a / (2 * len)) - len));
    }
    return t;
}

void AnimationState::SetReleaseScriptHandle(ReleaseScriptHandle release)
{
    g_ReleaseScriptHandle = release;
}

AnimationState::AnimationState() = default;

AnimationState::~AnimationState()
{
    m_Clip = nullptr;
    m_MixingTransforms.clear();
    FreeCurves();
    // The clip's list must not keep a link into a destroyed state, or the next NotifyClipStates
    // would follow it.
    m_ClipLink.Unlink();
    if (m_ScriptHandle != 0 && g_ReleaseScriptHandle != nullptr)
        g_ReleaseScriptHandle(m_ScriptHandle);
    m_ScriptHandle = 0;
}

void AnimationState::LinkToClip(AnimationClip& clip)
{
    // Leaving any former list first keeps the state in one clip's list at most.
    m_ClipLink.Unlink();
    m_ClipLink.owner = this;
    ClipStateList& head = clip.GetStates();
    m_ClipLink.prev = head.prev;
    m_ClipLink.next = &head;
    head.prev->next = &m_ClipLink;
    head.prev = &m_ClipLink;
}

void AnimationState::Init(const std::string& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone)
{
    m_Clip = clip;
    SetFlag(kHasEvents, false);
    SetFlag(kIsClone, isClone);
    if (clip != nullptr)
    {
        m_ClipRange = clip->GetRange();
        LinkToClip(*clip);
        m_Name = name;
        SetFlag(kHasEvents, clip->HasEvents());
    }
    m_BlendMode = 0;
    m_Weight = 0;
    m_FadeOutLength = 0;
    m_WrappedTime = 0;
    m_Time = 0;
    m_Layer = 0;
    m_EventIndex = -1;
    m_LastGlobalTime = globalTime;
    m_Speed = m_SyncedSpeed = 1;
    SetFlag(kFading | kEnabled | kStopWhenFaded | kAutoCleanup | kFadeOutStarted | kCleanupPending, false);
    SetEventState(kEventsFindIndex);
    // Needs the range and speed set above, since the wrapped time and stop time come from them.
    SetWrapMode(wrapMode);
    m_Time = 0;
    m_WrappedTime = WrapTime(0, m_ClipRange, m_WrapMode);
    SetEventState(kEventsFindIndex);
    m_DirtyMask = 3;
}

void AnimationState::AllocateCurves(int count)
{
    FreeCurves();
    m_CurveBindings = new const void*[count > 0 ? count : 1]();
    m_CurveCount = count;
    SetFlag(kOwnsCurves, true);
}

void AnimationState::FreeCurves()
{
    if (HasFlag(kOwnsCurves))
        delete[] m_CurveBindings;
    m_CurveBindings = nullptr;
    m_CurveCount = 0;
    SetFlag(kOwnsCurves, false);
}

void AnimationState::ShareCurves(AnimationState& other)
{
    FreeCurves();
    // FreeCurves left kOwnsCurves clear, so the array stays the other state's and is usable only
    // until that state frees it.
    m_CurveBindings = other.m_CurveBindings;
    m_CurveCount = other.m_CurveCount;
}

void AnimationState::UpdateStopTime()
{
    // Only Default and Once have an end, the edge of the range that play runs towards; the other
    // modes get an infinity.
    if (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce)
        m_StopTime = m_Speed >= 0 ? m_ClipRange.second : m_ClipRange.first;
    else
        m_StopTime = m_Speed >= 0 ? kStateInfinity : -kStateInfinity;
}

void AnimationState::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapTime(static_cast<float>(m_Time), m_ClipRange, mode);
    UpdateStopTime();
}

void AnimationState::SetTime(float time)
{
    m_Time = time;
    m_WrappedTime = WrapTime(time, m_ClipRange, m_WrapMode);
    // The jump makes the index stale; the next update searches from the new position, so events
    // jumped over do not fire.
    SetEventState(kEventsFindIndex);
}

void AnimationState::SetSpeed(float speed)
{
    // A paused state stands on an event that has already fired, so the index steps past it. In an
    // odd PingPong cycle clip time runs against the speed: over [0, 2] at time 3, a positive speed
    // moves the index down.
    if (GetEventState() == kEventsPaused && speed != 0)
    {
        int direction = speed > 0 ? 1 : -1;
        const float len = m_ClipRange.second - m_ClipRange.first;
        if (m_WrapMode == kWrapPingPong && std::fmod(std::fabs(CycleOf(m_Time, m_ClipRange.first, len)), 2.0) == 1.0)
            direction = -direction;
        SetEventState(kEventsInStep);
        m_EventIndex += direction;
    }
    else if (Sign(speed) != Sign(m_Speed))
    {
        SetEventState(kEventsFindIndex);
    }
    m_Speed = m_SyncedSpeed = speed;
    UpdateStopTime();
}

void AnimationState::SetEnabled(bool enabled)
{
    // Restarting the clock keeps the time spent disabled from being played in one jump at the next
    // update.
    if (enabled && !GetEnabled())
        m_LastGlobalTime = CurrentStateTime();
    SetFlag(kEnabled, enabled);
}

void AnimationState::Stop()
{
    // Tested before kEnabled is cleared, so only stopping an enabled state asks for cleanup.
    if (HasFlag(kAutoCleanup) && HasFlag(kEnabled))
        SetFlag(kCleanupPending, true);
    SetFlag(kEnabled, false);
    m_Time = 0;
    m_WrappedTime = WrapTime(0, m_ClipRange, m_WrapMode);
    SetFlag(kFading | kStopWhenFaded, false);
    SetEventState(kEventsFindIndex);
}

void AnimationState::SetWeightTarget(float target, float length, bool stopWhenFaded)
{
    // From weight 0.25 to 1 in 0.5 seconds gives a speed of 1.5. Lengths up to 0.001, zero
    // included, avoid the division and fade almost at once.
    float speed = length > 0.001f ? (target - m_Weight) / length : (target - m_Weight) * 100000.0f;
    const bool keepFaster = IsFading() && std::fabs(m_TargetWeight - target) < 0.0001f && std::fabs(m_FadeSpeed) > std::fabs(speed);
    if (!keepFaster)
        m_FadeSpeed = speed;
    // A speed near 0 might never carry the weight past its target, which is what ends a fade and
    // acts on kStopWhenFaded.
    if (std::fabs(m_FadeSpeed) < 0.0001f)
        m_FadeSpeed = 100000.0f;
    m_TargetWeight = target;
    SetFlag(kFading | kStopWhenFaded | kFadeOutStarted, false);
    SetFlag(kFading, true);
    SetFlag(kStopWhenFaded, stopWhenFaded);
}

void AnimationState::SetWeightImmediate(float weight, bool stopWhenFaded)
{
    m_Weight = weight;
    SetFlag(kFading | kStopWhenFaded | kFadeOutStarted, false);
    SetFlag(kStopWhenFaded, stopWhenFaded);
}

int AnimationState::UpdateWeight(float dt, bool finish)
{
    m_Weight += dt * m_FadeSpeed;
    const bool ended = finish || (m_FadeSpeed > 0 && m_Weight > m_TargetWeight) || (m_FadeSpeed <= 0 && m_Weight < m_TargetWeight);
    if (!ended)
        return 0;
    m_Weight = m_TargetWeight;
    SetFlag(kFading | kFadeOutStarted, false);
    if (HasFlag(kStopWhenFaded))
    {
        // Saved before Stop rewinds the position, so that SetupUnstoppedState can bring it back.
        m_StoppedTime = m_WrappedTime;
        Stop();
        return 1;
    }
    return 0;
}

int AnimationState::UpdateFading(float dt)
{
    int result = 0;
    if (!HasFlag(kFadeOutStarted) && (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce))
    {
        // How far play is into the fade-out window: with stop time 2 and length 0.5 it opens at
        // 1.5, so time 1.6 gives 0.1.
        const float over = m_Speed >= 0 ? static_cast<float>(m_Time - (m_StopTime - m_FadeOutLength))
                                        : static_cast<float>(m_StopTime + m_FadeOutLength - m_Time);
        if (over > 0)
        {
            SetWeightTarget(0, m_FadeOutLength, true);
            // SetWeightTarget clears this flag, so it is set afterwards; without it, every update
            // inside the window would start the fade anew.
            SetFlag(kFadeOutStarted, true);
            result = UpdateWeight(over, m_FadeOutLength == 0);
        }
    }
    if (HasFlag(kFading))
        return UpdateWeight(dt, false);
    return result;
}

// Here x is the clip time to reach, and forward is the direction of clip time, which in PingPong
// can differ from the speed's. The values b, c and r turn an event's clip time t into unwrapped
// time, c + (t - b) or c - (t - b), for when a handler stops or reverses play.
int AnimationState::FireEvents(float x, bool forward, Component& owner, float b, double c, bool r)
{
    if (m_Clip == nullptr)
        return 1;
    std::vector<AnimationEvent>& events = m_Clip->GetEvents();
    const int count = static_cast<int>(events.size());
    // m_WrappedTime still holds the position before this update. The search takes the nearest
    // event at or beyond it in the direction of travel, which needs the events sorted by time. If
    // there is none, index -1 skips the walk below.
    if (GetEventState() == kEventsFindIndex)
    {
        m_EventIndex = -1;
        if (forward)
        {
            for (int i = 0; i < count; ++i)
                if (events[i].time >= m_WrappedTime)
                {
                    m_EventIndex = i;
                    break;
                }
        }
        else
        {
            for (int i = count - 1; i >= 0; --i)
                if (events[i].time <= m_WrappedTime)
                {
                    m_EventIndex = i;
                    break;
                }
        }
        SetEventState(m_EventIndex >= 0 ? kEventsInStep : kEventsNoneAhead);
    }
    const float s0 = m_SyncedSpeed;
    const float w0 = m_WrappedTime;
    while (m_EventIndex >= 0 && m_EventIndex < count)
    {
        const int i = m_EventIndex;
        const float t = events[i].time;
        // An event exactly at x fires now; the index then moves past it, so the next window does
        // not repeat it.
        if (forward ? t > x : t < x)
            return 1;
        FireAnimationEvent(events[i], this, owner);
        // A handler may have removed the clip or its events.
        if (m_Clip == nullptr || static_cast<int>(m_Clip->GetEvents().size()) != count)
            return 0;
        // The search state was left before the event fired, so the handler has set it again. An
        // unchanged direction or a moved position means a jump or a stop, whose time must stand.
        // Otherwise only the direction changed, and play is put at the event's own time.
        if (GetEventState() == kEventsFindIndex)
        {
            if (Sign(m_SyncedSpeed) == Sign(s0) || m_WrappedTime != w0)
                return 0;
            m_Time = r ? c - (t - b) : c + (t - b);
            m_WrappedTime = t;
            if (m_SyncedSpeed == 0)
            {
                SetEventState(kEventsPaused);
                m_EventIndex = i;
            }
            else
            {
                SetEventState(kEventsInStep);
                m_EventIndex = forward ? i - 1 : i + 1;
            }
            return 0;
        }
        m_EventIndex += forward ? 1 : -1;
    }
    return 1;
}

int AnimationState::UpdateAnimation(double globalTime, Component& owner)
{
    const float dt = static_cast<float>(globalTime - m_LastGlobalTime);
    m_LastGlobalTime = globalTime;
    // Clip time follows the synced speed, but the fade at the end uses plain dt, so weights go on
    // fading at speed 0.
    const float delta = dt * m_SyncedSpeed;
    if (delta != 0)
    {
        const double oldTime = m_Time;
        m_Time += delta;
        const double time = m_Time;
        const float oldWrapped = m_WrappedTime;
        const float w = oldWrapped + delta;
        const float start = m_ClipRange.first;
        const float stop = m_ClipRange.second;
        const float len = stop - start;
        const bool forward = m_SyncedSpeed >= 0;
        const bool events = HasFlag(kHasEvents);
        float newTime = w;
        switch (m_WrapMode)
        {
        case kWrapDefault:
            newTime = w;
            if (events)
                FireEvents(w, forward, owner, start, start, false);
            break;
        case kWrapOnce:
        case kWrapClampForever:
            newTime = time < start ? start : (time > stop ? stop : static_cast<float>(time));
            if (events)
                FireEvents(static_cast<float>(time), forward, owner, start, start, false);
            break;
        case kWrapLoop:
        {
            // An empty range stays at its start; the wrapped time is needed only once w leaves the range.
            auto wrappedTime = [&] { return len > 0 ? start + (time - start) - len * std::floor((time - start) / len) : start; };
            // Crossing the end takes two windows, up to stop and on from start. Over [0, 2] from
            // time 3.5 to 4.5, wrapped is 0.5 and c1 = 4.5 - 0.5 - 2 = 2, where the old cycle
            // began; c1 + len = 4 begins the new one.
            if (w >= stop)
            {
                const double wrapped = wrappedTime();
                newTime = static_cast<float>(wrapped);
                const double c1 = time - (wrapped - start) - len;
                if (events && FireEvents(stop, forward, owner, start, c1, false) == 1)
                {
                    m_EventIndex = 0;
                    SetEventState(kEventsInStep);
                    FireEvents(newTime, forward, owner, start, c1 + len, false);
                }
            }
            else if (w < start)
            {
                const double wrapped = wrappedTime();
                newTime = static_cast<float>(wrapped);
                // Playing back from 4.5 to 3.5 over [0, 2], wrapped is 1.5 and c1 = 3.5 + 0.5 = 4,
                // the start of the cycle being left.
                const double c1 = time + (stop - wrapped);
                if (events && FireEvents(start, forward, owner, start, c1, false) == 1)
                {
                    m_EventIndex = m_Clip != nullptr ? static_cast<int>(m_Clip->GetEvents().size()) - 1 : -1;
                    SetEventState(kEventsInStep);
                    FireEvents(newTime, forward, owner, start, c1 - len, false);
                }
            }
            else
            {
                newTime = w;
                if (events)
                    FireEvents(newTime, forward, owner, start, time - (newTime - start), false);
            }
            break;
        }
        case kWrapPingPong:
        {
            newTime = WrapTime(static_cast<float>(time), m_ClipRange, m_WrapMode);
            if (!events)
                break;
            const double kOld = CycleOf(oldTime, start, len);
            const double kNew = CycleOf(time, start, len);
            const bool odd = std::fmod(std::fabs(kNew), 2.0) == 1.0;
            // Clip time rises at positive speed in an even cycle and at negative speed in an odd
            // one.
            const bool up = forward != odd;
            if (kOld == kNew)
            {
                FireEvents(newTime, up, owner, start, time - (newTime - start), false);
            }
            else if (up)
            {
                const double c1 = forward ? time - (newTime - start) : time + (newTime - start);
                if (FireEvents(start, false, owner, start, c1, forward) == 1 && m_Clip != nullptr)
                {
                    const std::vector<AnimationEvent>& list = m_Clip->GetEvents();
                    // The first window includes start, so an event there has already fired and the
                    // way up begins with the next one.
                    m_EventIndex = !list.empty() && list.front().time == start ? 1 : 0;
                    SetEventState(kEventsInStep);
                    FireEvents(newTime, true, owner, stop, c1, !forward);
                }
            }
            else
            {
                // The time of the turn at stop: over [0, 2] from 1.5 to 2.5, newTime is 1.5 and c1
                // = 2.5 - 0.5 = 2.
                const double c1 = forward ? time - (stop - newTime) : time + (stop - newTime);
                if (FireEvents(stop, true, owner, stop, c1, !forward) == 1 && m_Clip != nullptr)
                {
                    const std::vector<AnimationEvent>& list = m_Clip->GetEvents();
                    const int count = static_cast<int>(list.size());
                    m_EventIndex = count > 0 && list.back().time == stop ? count - 2 : count - 1;
                    SetEventState(kEventsInStep);
                    FireEvents(newTime, false, owner, start, c1, forward);
                }
            }
            break;
        }
        default:
            ErrorString("Unknown wrapMode");
            newTime = w;
            break;
        }
        // A position that a handler moved is kept; only an untouched one takes the computed time.
        if (m_WrappedTime == oldWrapped)
            m_WrappedTime = newTime;
    }
    return UpdateFading(dt);
}

bool AnimationState::ShouldMixTransform(Transform& transform)
{
    if (m_MixingTransforms.empty())
        return true;
    for (const auto& entry : m_MixingTransforms)
    {
        if (entry.second)
        {
            Transform* mixing = PPtr<Transform>(entry.first).Dereference();
            // Walking up the parents lets a recursive entry cover its transform and all
            // descendants; an entry that does not resolve matches nothing.
            for (Transform* t = &transform; mixing != nullptr && t != nullptr; t = t->GetParent())
                if (t == mixing)
                    return true;
        }
        else if (entry.first.GetInstanceID() == transform.GetInstanceID())
        {
            return true;
        }
    }
    return false;
}

void AnimationState::AddMixingTransform(Transform& transform, bool recursive)
{
    m_MixingTransforms[PPtr<Transform>(&transform)] = recursive;
}

void AnimationState::RemoveMixingTransform(Transform& transform)
{
    m_MixingTransforms.erase(PPtr<Transform>(&transform));
}

void AnimationState::SetupUnstoppedState()
{
    // Brings back the position saved before Stop. CleanupUnstoppedState must follow, as it swaps
    // the same two times back and restores the weight. The flag is set directly because SetEnabled
    // would also restart the clock.
    std::swap(m_WrappedTime, m_StoppedTime);
    m_SavedWeight = m_Weight;
    m_Weight = kStoppedSampleWeight;
    SetFlag(kEnabled, true);
}

void AnimationState::CleanupUnstoppedState()
{
    std::swap(m_WrappedTime, m_StoppedTime);
    m_Weight = m_SavedWeight;
    SetFlag(kEnabled, false);
}

void AnimationState::OnClipChanged(bool valid)
{
    if (valid && m_Clip != nullptr)
    {
        m_ClipRange = m_Clip->GetRange();
        SetFlag(kHasEvents, m_Clip->HasEvents());
    }
    else
    {
        m_Clip = nullptr;
        SetFlag(kHasEvents, false);
    }
    // Adding the bit keeps a resort request that is still pending.
    m_DirtyMask |= 1;
}

void NotifyClipStates(AnimationClip* clip, ClipStateList& states)
{
    for (ClipStateList* link = states.next; link != nullptr && link != &states; link = link->next)
        static_cast<AnimationState*>(link->owner)->OnClipChanged(clip != nullptr);
    // Unlinking waits until the walk above is over, because that walk reads each link's next.
    if (clip == nullptr)
        while (states.next != nullptr && states.next != &states)
            states.next->Unlink();
}
