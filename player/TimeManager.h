#pragma once

#include "core/ClassIDs.h"
#include "core/GameManager.h"
#include "core/serialize/SerializeMacros.h"

// The game's clocks (manager slot 7, class ID 5): the frame clock, advanced once per frame by the
// real elapsed time scaled by the time scale and limited to the maximum allowed timestep; the
// fixed-step clock, advanced in steps of the fixed timestep while IsFixedStepDue answers true;
// the real time since start-up; the frame count; the time of the last level load. While a fixed
// step runs every reader sees the fixed values, otherwise the frame values. Main thread.
class TimeManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = kTimeManagerClassID;

    struct TimeHolder
    {
        double time = 0.0;
        float deltaTime = 0.0f;
        float invDeltaTime = 0.0f;
    };

    typedef double (*ClockFunction)();

    TimeManager(MemoryLabel label, ObjectCreationMode mode);

    int GetClassID() const override { return kClassID; }
    // Sets the fixed inverse delta time to 1 / fixed timestep.
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    // Fixed timestep into 0.0001..10; maximum timestep at least the fixed timestep.
    void CheckConsistency() override;

    // The serialized fields, in stored order.
    QUARN_DECLARE_SERIALIZE(TimeManager)

    // Restarts every clock at the clock's current reading.
    void ResetTime();
    // Advances the frame clock; once per frame.
    void Update();
    // True while another fixed step is due (the current values are then the fixed values); the
    // first false restores the frame values.
    bool IsFixedStepDue();
    // 0..100 inclusive is stored; anything else logs "Time.timeScale is out of range. Needs to be
    // between 0 and 100." and changes nothing.
    void SetTimeScale(float scale);
    // The frame after a level load keeps the time, the next one advances by 0.02 x time scale.
    void DidFinishLoadingLevel();
    // The next frame advances by 0.02 x time scale instead of the real elapsed time.
    void SkipNextDelta();

    double GetCurTime() const { return m_ActiveTime.time; }
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.invDeltaTime; }
    double GetFixedTime() const { return m_FixedTime.time; }
    float GetFixedDeltaTime() const { return m_FixedTimestep; }
    void SetFixedDeltaTime(float step) { m_FixedTimestep = step; }
    float GetMaximumDeltaTime() const { return m_MaximumTimestep; }
    void SetMaximumDeltaTime(float maximum) { m_MaximumTimestep = maximum; }
    float GetTimeScale() const { return m_TimeScale; }
    int GetFrameCount() const { return m_FrameCount; }
    bool IsUsingFixedTimeStep() const { return m_InFixedStep; }
    double GetLevelLoadOffset() const { return m_LevelLoadOffset; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.time + m_LevelLoadOffset; }
    // The clock minus the start-up time.
    double GetRealtimeSinceStartup() const;

    // The clock (default GetMonotonicSeconds); tests drive the manager with their own.
    void SetClock(ClockFunction clock) { m_Clock = clock; }

private:
    void SetTime(double time);

    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    float m_FixedTimestep;
    float m_MaximumTimestep;
    float m_TimeScale;
    double m_ZeroTime;
    double m_StartupTime;
    double m_LevelLoadOffset;
    int m_FrameCount;
    bool m_FirstFrame;
    bool m_SkipDelta;
    bool m_FirstFixedStep;
    bool m_InFixedStep;
    ClockFunction m_Clock;
};

// 1 / delta when delta > 0.00001, else 1.
float CalcInvDeltaTime(float delta);

// The manager in slot 7 (null before it exists).
TimeManager* GetTimeManagerPtr();
TimeManager& GetTimeManager();

template <class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_FixedTimestep, "Fixed Timestep", kMetaFlagSimpleEditor);
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep", kMetaFlagSimpleEditor);
    transfer.Transfer(m_TimeScale, "m_TimeScale", kMetaFlagSimpleEditor);
}
