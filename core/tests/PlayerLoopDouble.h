#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/BehaviourManager.h"
#include "core/DelayedCallManager.h"
#include "core/PlayerTime.h"

// A stand-in for the player's time manager and player loop, for tests of the update lists and the
// delayed calls: a clock whose time and frame count the test sets, installed while alive, and one
// frame of the player loop's calls in their order (without the other subsystems' steps).
class TestPlayerClock : public PlayerTimeSource
{
public:
    TestPlayerClock() { SetPlayerTimeSource(this); }
    ~TestPlayerClock() override { SetPlayerTimeSource(nullptr); }

    double GetCurTime() const override { return time; }
    int GetFrameCount() const override { return frame; }

    double time = 0.0;
    int frame = 0;
};

// The steps of one frame, in the player loop's order. Each step is recorded in `steps` (when given)
// before it runs: "delayed 4", "fixed", "delayed 1", "update", "delayed 2", "late", "update manager",
// "render", "delayed 32".
inline void RunTestFrame(TestPlayerClock& clock, double deltaTime, int fixedSteps = 1,
                         std::vector<std::string>* steps = nullptr, const std::function<void()>& render = {})
{
    auto step = [&](const char* name) {
        if (steps != nullptr)
            steps->push_back(name);
    };
    clock.time += deltaTime;
    clock.frame += 1;
    DelayedCallManager& calls = GetDelayedCallManager();
    step("delayed 4");
    calls.Update(DelayedCallManager::kRunStartupFrame);
    for (int i = 0; i < fixedSteps; ++i)
    {
        step("fixed");
        GetFixedBehaviourManager().Update();
        step("delayed 1");
        calls.Update(DelayedCallManager::kRunFixedFrameRate);
    }
    step("update");
    GetBehaviourManager().Update();
    step("delayed 2");
    calls.Update(DelayedCallManager::kRunDynamicFrameRate);
    step("late");
    GetLateBehaviourManager().Update();
    step("delayed 2");
    calls.Update(DelayedCallManager::kRunDynamicFrameRate);
    step("update manager");
    GetUpdateManager().Update();
    step("render");
    if (render)
        render();
    step("delayed 32");
    calls.Update(DelayedCallManager::kEndOfFrame);
}
