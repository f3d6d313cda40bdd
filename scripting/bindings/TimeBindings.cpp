// Natives of QuarnEngine.Time: the time manager's frame clock (manager slot 7).
#include "player/TimeManager.h"
#include "scripting/InternalCalls.h"

namespace
{
// Kept as a double, read as float.
float Time_Get_Custom_PropTime()
{
    return (float)GetTimeManager().GetCurTime();
}

float Time_Get_Custom_PropDeltaTime()
{
    return GetTimeManager().GetDeltaTime();
}

float Time_Get_Custom_PropFixedDeltaTime()
{
    return GetTimeManager().GetFixedDeltaTime();
}

float Time_Get_Custom_PropMaximumDeltaTime()
{
    return GetTimeManager().GetMaximumDeltaTime();
}

float Time_Get_Custom_PropTimeScale()
{
    return GetTimeManager().GetTimeScale();
}

// 0 to 100 are stored; anything else is logged by the manager and changes nothing.
void Time_Set_Custom_PropTimeScale(float value)
{
    GetTimeManager().SetTimeScale(value);
}

int Time_Get_Custom_PropFrameCount()
{
    return GetTimeManager().GetFrameCount();
}

// Read from the clock at the call: it moves within a frame.
float Time_Get_Custom_PropRealtimeSinceStartup()
{
    return (float)GetTimeManager().GetRealtimeSinceStartup();
}
}

void RegisterTimeBindings()
{
    RegisterInternalCall("QuarnEngine.Time::get_time", &Time_Get_Custom_PropTime);
    RegisterInternalCall("QuarnEngine.Time::get_deltaTime", &Time_Get_Custom_PropDeltaTime);
    RegisterInternalCall("QuarnEngine.Time::get_fixedDeltaTime", &Time_Get_Custom_PropFixedDeltaTime);
    RegisterInternalCall("QuarnEngine.Time::get_maximumDeltaTime", &Time_Get_Custom_PropMaximumDeltaTime);
    RegisterInternalCall("QuarnEngine.Time::get_timeScale", &Time_Get_Custom_PropTimeScale);
    RegisterInternalCall("QuarnEngine.Time::set_timeScale", &Time_Set_Custom_PropTimeScale);
    RegisterInternalCall("QuarnEngine.Time::get_frameCount", &Time_Get_Custom_PropFrameCount);
    RegisterInternalCall("QuarnEngine.Time::get_realtimeSinceStartup", &Time_Get_Custom_PropRealtimeSinceStartup);
}
