#include <gtest/gtest.h>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/GameManager.h"
#include "core/Object.h"
#include "shell/Classes/QuarnAppController.h"
#include "shell/Classes/iPhone/MotionSensors.h"
#include "player/InputManager.h"
#include "player/TouchInput.h"

namespace
{
// The controller's game-controller and motion entry points over a real input manager.
class ControllerInputForwarders : public ::testing::Test
{
protected:
    // Once per process: the shell suites that run before this one (in a whole run) start it.
    static void SetUpTestSuite()
    {
        if (FindObjectClass(InputManager::kClassID) == nullptr)
            StartEngineRuntime();
    }
    void SetUp() override
    {
        m_Input = static_cast<InputManager*>(
            CreateObjectOfClass(InputManager::kClassID, 0, kMemManager, kCreateObjectDefault));
        SetManagerAt(kInputManager, m_Input);
        ResetMotionState();
    }
    void TearDown() override
    {
        SetManagerAt(kInputManager, nullptr);
        DeleteObject(m_Input);
        ResetMotionState();
    }
    InputManager* m_Input = nullptr;
};
}

TEST_F(ControllerInputForwarders, ControllerAxesAndButtonsReachTheInputManager)
{
    SetJoystickAxis(1, 3, -0.5f);
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 3), -0.5f);
    SetJoystickAxis(12, 0, 1.0f);  // outside the table: ignored
    SetJoystickAxis(1, 20, 1.0f);

    const int button = KeyCodeForName("joystick 1 button 14");
    EXPECT_EQ(button, StringToKey("joystick 1 button 14"));
    EXPECT_NE(button, 0);
    EXPECT_EQ(KeyCodeForName("no such key"), 0);
    EXPECT_EQ(KeyCodeForName(nullptr), 0);
    ReportKeyState(button, true);
    EXPECT_TRUE(m_Input->GetKeyDown(button));
    ReportKeyState(button, false);
    EXPECT_TRUE(m_Input->GetKeyUp(button));

    // Before the engine has an input manager the calls do nothing.
    SetManagerAt(kInputManager, nullptr);
    SetJoystickAxis(1, 0, 1.0f);
    ReportKeyState(button, true);
}

TEST_F(ControllerInputForwarders, MotionReadingsArePassedOnUnchanged)
{
    const GyroscopeState& start = GetGyroscopeState();
    EXPECT_EQ(start.attitude[3], 1.0f);
    ReportRawRotationRate(1, 2, 3);
    ReportRotationRate(4, 5, 6);
    ReportGravity(7, 8, 9);
    ReportUserAcceleration(10, 11, 12);
    ReportAttitude(0.5f, -0.5f, 0.25f, 0.75f);
    const GyroscopeState& g = GetGyroscopeState();
    EXPECT_EQ(g.rawRotationRate[2], 3.0f);
    EXPECT_EQ(g.rotationRate[0], 4.0f);
    EXPECT_EQ(g.gravity[1], 8.0f);
    EXPECT_EQ(g.userAcceleration[2], 12.0f);
    EXPECT_EQ(g.attitude[0], 0.5f);
    EXPECT_EQ(g.attitude[3], 0.75f);
}

TEST_F(ControllerInputForwarders, AccelerationEventsHoldOneFrameIntervalEach)
{
    // Two samples in one interval: the first has no predecessor, the second the time since it.
    ReportAcceleration(0.0f, 1.0f, -1.0f, 10.0);
    ReportAcceleration(0.5f, 0.0f, -1.0f, 10.25);
    std::vector<AccelerationEvent> events = GetAccelerationEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].y, 1.0f);
    EXPECT_EQ(events[0].deltaTime, 0.0f);
    EXPECT_EQ(events[1].x, 0.5f);
    EXPECT_FLOAT_EQ(events[1].deltaTime, 0.25f);

    // The first sample of the next interval empties the list before it is appended.
    InputFrameStep();
    ReportAcceleration(0.0f, 0.0f, -1.0f, 10.5);
    events = GetAccelerationEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FLOAT_EQ(events[0].deltaTime, 0.25f);

    ClearAccelerationEvents();
    EXPECT_TRUE(GetAccelerationEvents().empty());
}
