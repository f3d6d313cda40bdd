/*
 * Keeps a frame clock and a fixed-step clock and copies whichever applies into m_ActiveTime, which
 * the general time getters read. Update moves the frame clock first; IsFixedStepDue is then called
 * until it answers false, letting the fixed clock catch up and handing the active values back to
 * the frame clock. m_ZeroTime ties game time to the real clock: the clock's reading minus
 * m_ZeroTime is the game time at the last update plus the real time since.
 */
#include "player/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/EngineClasses.h"
#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "foundation/Time.h"

namespace
{
constexpr float kNominalDelta = 0.02f;
constexpr double kMinimumElapsed = 0.00001;
}

float CalcInvDeltaTime(float delta)
{
    // A paused frame has a delta of 0 and gets 1 here instead of a division by zero; a delta of
    // 0.02 gives 50.
    return delta > 0.00001f ? 1.0f / delta : 1.0f;
}

TimeManager::TimeManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode),
      m_FixedTimestep(0.02f),
      m_MaximumTimestep(1.0f / 3.0f),
      m_TimeScale(1.0f),
      m_ZeroTime(0.0),
      m_StartupTime(0.0),
      m_LevelLoadOffset(0.0),
      m_FrameCount(0),
      m_FirstFrame(true),
      m_SkipDelta(true),
      m_FirstFixedStep(true),
      m_InFixedStep(false),
      m_Clock(&GetMonotonicSeconds)
{
    ResetTime();
}

void TimeManager::OnAfterLoad(AwakeFromLoadMode mode)
{
    // The constructor computed this from the default timestep, before the stored one was read.
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTimestep;
}

namespace
{
// Puts a stored setting into its range and tells what was changed: a damaged file is the only way
// to get a value from outside it. A value that is not a number becomes the fallback.
float CorrectStoredTime(const char* name, float value, float low, float high, float fallback)
{
    float corrected = value;
    // Tested first because NaN compares false with both bounds and would pass as in range.
    if (std::isnan(value))
        corrected = fallback;
    else if (value < low)
        corrected = low;
    else if (value > high)
        corrected = high;
    if (corrected != value || std::isnan(value))
        WarningString(FormatString("The stored %s %g is out of range (%g to %g); using %g.", name, (double)value,
                                   (double)low, (double)high, (double)corrected)
                          .c_str());
    return corrected;
}
}

void TimeManager::CheckConsistency()
{
    // Must come first: the corrected fixed timestep is the lower bound of the maximum timestep and
    // may raise its fallback.
    m_FixedTimestep = CorrectStoredTime("Fixed Timestep", m_FixedTimestep, 0.0001f, 10.0f, 0.02f);
    // No upper bound of its own beyond a finite value: a frame counts at most this much time.
    m_MaximumTimestep = CorrectStoredTime("Maximum Allowed Timestep", m_MaximumTimestep, m_FixedTimestep,
                                          std::numeric_limits<float>::max(), std::max(1.0f / 3.0f, m_FixedTimestep));
    // The range Time.timeScale accepts.
    m_TimeScale = CorrectStoredTime("time scale", m_TimeScale, 0.0f, 100.0f, 1.0f);
}

void TimeManager::ResetTime()
{
    m_DynamicTime.time = 0.0;
    if (IsApplicationPlaying())
    {
        m_DynamicTime.deltaTime = kNominalDelta;
        m_DynamicTime.invDeltaTime = 1.0f / kNominalDelta;
    }
    else
    {
        m_DynamicTime.deltaTime = 0.0f;
        m_DynamicTime.invDeltaTime = 0.0f;
    }
    m_FixedTime.time = 0.0;
    m_FixedTime.deltaTime = m_FixedTimestep;
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTimestep;
    m_ActiveTime = m_DynamicTime;
    m_FirstFrame = true;
    m_SkipDelta = true;
    m_FirstFixedStep = true;
    m_FrameCount = 0;
    m_ZeroTime = m_StartupTime = m_Clock();
    m_LevelLoadOffset = 0.0;
}

void TimeManager::SetTime(double time)
{
    // Taken before the time is overwritten, since it is the distance between the old and new
    // values.
    m_DynamicTime.deltaTime = (float)(time - m_DynamicTime.time);
    m_DynamicTime.time = time;
    m_DynamicTime.invDeltaTime = CalcInvDeltaTime(m_DynamicTime.deltaTime);
    m_ActiveTime = m_DynamicTime;
    // Moves the zero point so that the clock now reads as the new time. Real time that was scaled
    // or cut off is thereby dropped, not caught up in the next frame.
    m_ZeroTime = m_Clock() - time;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    if (m_FirstFrame)
    {
        m_FirstFrame = false;
        return;
    }
    if (m_SkipDelta)
    {
        m_SkipDelta = false;
        SetTime(m_DynamicTime.time + m_TimeScale * kNominalDelta);
        return;
    }
    const double now = m_Clock();
    // Real, unscaled seconds since the last update. With a maximum of 1/3 and a scale of 0.5, a
    // stall of 2 seconds advances the game by about 0.167.
    const double elapsed = (now - m_ZeroTime) - m_DynamicTime.time;
    if (elapsed > m_MaximumTimestep)
        SetTime(m_DynamicTime.time + m_MaximumTimestep * m_TimeScale);
    else if (elapsed < kMinimumElapsed)
        SetTime(m_DynamicTime.time + kMinimumElapsed * m_TimeScale);
    else if (std::fabs(m_TimeScale - 1.0f) < 0.000001f)
    {
        // At normal speed the zero point stays put, so the time is read straight off the clock and
        // rounding doesn't add up over the frames.
        m_DynamicTime.time = now - m_ZeroTime;
        m_DynamicTime.deltaTime = (float)elapsed;
        m_DynamicTime.invDeltaTime = CalcInvDeltaTime(m_DynamicTime.deltaTime);
        m_ActiveTime = m_DynamicTime;
    }
    else
        SetTime(m_DynamicTime.time + m_TimeScale * elapsed);
}

bool TimeManager::IsFixedStepDue()
{
    // The first step runs at the current fixed time without advancing it. With a step of 0.02 and
    // a frame time of 0.05, steps run at 0, 0.02 and 0.04; the next, 0.06, lies ahead and ends the
    // loop. A step exactly at the frame time still runs.
    const double next = m_FixedTime.time + (double)m_FixedTimestep;
    if (next > m_DynamicTime.time && !m_FirstFixedStep)
    {
        m_ActiveTime = m_DynamicTime;
        m_InFixedStep = false;
        return false;
    }
    if (!m_FirstFixedStep)
        m_FixedTime.time = next;
    m_FixedTime.deltaTime = m_FixedTimestep;
    m_ActiveTime = m_FixedTime;
    m_InFixedStep = true;
    m_FirstFixedStep = false;
    return true;
}

void TimeManager::SetTimeScale(float scale)
{
    // NaN fails both comparisons and is refused too.
    if (scale >= 0.0f && scale <= 100.0f)
        m_TimeScale = scale;
    else
        ErrorString("Time.timeScale is out of range. Needs to be between 0 and 100.");
}

void TimeManager::DidFinishLoadingLevel()
{
    // Added to the active time by GetTimeSinceLevelLoad, which therefore starts again from 0.
    m_LevelLoadOffset = -m_DynamicTime.time;
    m_FirstFrame = true;
    m_SkipDelta = true;
}

void TimeManager::SkipNextDelta()
{
    m_SkipDelta = true;
}

double TimeManager::GetRealtimeSinceStartup() const
{
    return m_Clock() - m_StartupTime;
}

TimeManager* GetTimeManagerPtr()
{
    return static_cast<TimeManager*>(GetManagerPtrAt(kTimeManager));
}

TimeManager& GetTimeManager()
{
    return *GetTimeManagerPtr();
}

QUARN_IMPLEMENT_SERIALIZE(TimeManager)
QUARN_IMPLEMENT_ENGINE_CLASS(TimeManager, nullptr, nullptr, nullptr);
