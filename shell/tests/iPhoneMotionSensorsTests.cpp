#include <gtest/gtest.h>

#include <cmath>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/GameManager.h"
#include "core/Object.h"
#include "platform/app/HostGameController.h"
#include "platform/app/HostMotion.h"
#include "shell/Classes/QuarnAppController.h"
#include "shell/Classes/ShellEngine.h"
#include "shell/Classes/iPhone/MotionSensors.h"
#include "shell/tests/ShellTestEngine.h"
#include "player/InputManager.h"
#include "player/TouchInput.h"

namespace
{
// The motion manager and the game controllers over the host's stand-ins, with a real input
// manager and the test engine's accelerometer frequency.
class MotionAndControllers : public ::testing::Test
{
protected:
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
        SetShellEngine(&m_Engine);
        ResetMotionState();
        SetCurrentOrientation(1);
    }
    void TearDown() override
    {
        StopMotionSensors();
        ResetGameControllerState();
        HostGameControllerFramework::Reset();
        SetShellEngine(nullptr);
        SetManagerAt(kInputManager, nullptr);
        DeleteObject(m_Input);
        ResetMotionState();
        SetCurrentOrientation(1);
    }
    bool Key(const char* name) { return m_Input->GetKey(StringToKey(name)); }
    // One frame of the player: the poll, then the input manager's end of frame.
    void PollFrame()
    {
        m_Input->NewFrame();
        PollGameControllers();
    }

    ShellTestEngine m_Engine;
    InputManager* m_Input = nullptr;
};
}

TEST_F(MotionAndControllers, VectorsHeadingsAndAttitudesFollowTheContentOrientation)
{
    struct Case
    {
        int orientation;
        float x, y;          // (1, 2) remapped
        float heading;       // 350 degrees remapped
    };
    const Case cases[] = {{1, 1, 2, 350}, {2, -1, -2, 170}, {3, -2, 1, 80}, {4, 2, -1, 260}, {5, 1, 2, 350}};
    for (const Case& c : cases)
    {
        float x = 1.0f, y = 2.0f;
        RemapToOrientation(c.orientation, x, y);
        EXPECT_EQ(x, c.x) << c.orientation;
        EXPECT_EQ(y, c.y) << c.orientation;
        EXPECT_FLOAT_EQ(RemapHeading(c.orientation, 350.0f), c.heading) << c.orientation;
    }
    // The identity attitude takes the orientation's own rotation; q * r with a quarter turn about z.
    float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    RemapAttitude(3, q);
    EXPECT_FLOAT_EQ(q[2], 0.70710677f);
    EXPECT_FLOAT_EQ(q[3], -0.70710677f);
    float turned[4] = {0.0f, 0.0f, 0.70710677f, 0.70710677f};
    RemapAttitude(4, turned);  // (0, 0, s, s) * (0, 0, -s, -s) = (0, 0, -1, 0)
    EXPECT_NEAR(turned[2], -1.0f, 1e-6f);
    EXPECT_NEAR(turned[3], 0.0f, 1e-6f);
    float kept[4] = {0.1f, 0.2f, 0.3f, 0.9f};
    RemapAttitude(1, kept);
    EXPECT_EQ(kept[0], 0.1f);
    EXPECT_EQ(kept[3], 0.9f);
}

TEST_F(MotionAndControllers, TheAccelerometerFeedsRemappedEventsAtItsFrequency)
{
    StartMotionSensors();
    ASSERT_TRUE(IsAccelerometerRunning());
    SetCurrentOrientation(3);
    HostMotionManager::DeliverAccelerometerSample(1.0, 0.0, -0.5, 2.0);
    std::vector<AccelerationEvent> events = GetAccelerationEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].x, 0.0f);
    EXPECT_EQ(events[0].y, 1.0f);
    EXPECT_EQ(events[0].z, -0.5f);
    // A second start keeps the running manager; a stop releases it.
    StartMotionSensors();
    EXPECT_TRUE(IsAccelerometerRunning());
    StopMotionSensors();
    EXPECT_FALSE(IsAccelerometerRunning());
    ClearAccelerationEvents();
    HostMotionManager::DeliverAccelerometerSample(1.0, 0.0, 0.0, 3.0);
    EXPECT_TRUE(GetAccelerationEvents().empty());

    // Frequency 0: no accelerometer, so no events at all.
    m_Engine.SetAccelerometerFrequency(0.0f);
    StartMotionSensors();
    EXPECT_FALSE(IsAccelerometerRunning());
    HostMotionManager::DeliverAccelerometerSample(1.0, 0.0, 0.0, 4.0);
    EXPECT_TRUE(GetAccelerationEvents().empty());

    // Without gyroscope readings the record holds zero vectors and the orientation's rotation.
    SampleMotionSensors();
    EXPECT_FLOAT_EQ(GetGyroscopeState().attitude[2], 0.70710677f);
    EXPECT_EQ(GetGyroscopeState().gravity[0], 0.0f);
}

TEST_F(MotionAndControllers, ControllersReachTheJoystickKeysAndAxes)
{
    HostGameControllerFramework::SetScriptedControllerCount(2);
    LoadGameControllerFramework();
    HostGameController* first = HostGameControllerFramework::ScriptedController(1);
    HostGameController* second = HostGameControllerFramework::ScriptedController(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    first->SetButton("A", true);
    first->SetAxis("leftY", 1.0f);  // pushed up
    second->SetButton("leftTrigger", true);
    second->SetAxis("rightX", 0.5f);
    PollFrame();
    EXPECT_TRUE(Key("joystick 1 button 14"));
    EXPECT_TRUE(Key("joystick button 14"));
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 1), -1.0f);
    EXPECT_TRUE(Key("joystick 2 button 10"));
    EXPECT_FALSE(Key("joystick 2 button 14"));
    EXPECT_EQ(m_Input->GetJoystickPosition(2, 2), 0.5f);
    // "joystick button 10" ends with the last controller polled: the second holds it.
    EXPECT_TRUE(Key("joystick button 10"));

    // A pause press is button 0 for one poll only.
    first->PressPause();
    PollFrame();
    EXPECT_TRUE(Key("joystick 1 button 0"));
    EXPECT_TRUE(m_Input->GetKeyUp(StringToKey("joystick button 0")));  // released by the second controller
    PollFrame();
    EXPECT_FALSE(Key("joystick 1 button 0"));

    first->SetButton("A", false);
    PollFrame();
    EXPECT_FALSE(Key("joystick 1 button 14"));
}

TEST_F(MotionAndControllers, WithoutTheFrameworkPollingDoesNothing)
{
    HostGameControllerFramework::SetScriptedControllerCount(0);
    LoadGameControllerFramework();
    EXPECT_FALSE(HostGameControllerFramework::IsLoaded());
    // Controllers that appear later are never polled: the load is not repeated.
    HostGameControllerFramework::SetScriptedControllerCount(1);
    LoadGameControllerFramework();
    EXPECT_FALSE(HostGameControllerFramework::IsLoaded());
    PollFrame();
    EXPECT_FALSE(Key("joystick 1 button 0"));
}
