#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/GameManager.h"
#include "core/MessageHandler.h"
#include "foundation/MemoryManager.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/Thread.h"
#include "foundation/tests/TempDirectory.h"
#include "platform/app/HostApplication.h"
#include "shell/Classes/iPhone/iPhoneTouchInput.h"
#include "player/InputManager.h"
#include "player/TouchInput.h"
#include "ShellTestSupport.h"

namespace
{
// The shell's engine double with the player's input steps: each display-link tick runs the touch
// table's step, and each frame records what a script would read of the emulated mouse and the
// touches, then ends the frame as the player loop does.
class InputEngine : public RecordingEngine
{
public:
    struct Seen
    {
        bool held, down, up;
        float x, y;
        unsigned touches;
        int phase;
    };
    std::vector<Seen> frames;

    void StartEngine(const std::string& bundlePath) override
    {
        RecordingEngine::StartEngine(bundlePath);
        InstallTouchInputPlatform();
        ResetInputState();
    }
    void InputTick() override { InputFrameStep(); }
    void RunFrame() override
    {
        RecordingEngine::RunFrame();
        InputManager& input = GetInputManager();
        Touch first{};
        first.phase = -1;
        GetCurrentTouch(0, first);
        frames.push_back({input.GetMouseButton(0), input.GetMouseButtonDown(0), input.GetMouseButtonUp(0),
                          input.m_MousePosition[0], input.m_MousePosition[1], GetCurrentTouchCount(), first.phase});
        input.NewFrame();
    }
};

class ShellTouchInputTest : public HeadlessShellTest
{
protected:
    static void SetUpTestSuite()
    {
        EngineRuntimeOptions options;
        options.initMessageTable = true;
        options.buildMessageTable = true;
        StartEngineRuntime(options);
    }
    void SetUp() override
    {
        HeadlessShellTest::SetUp();
        SetShellEngine(&inputEngine);
        m_Input = static_cast<InputManager*>(
            CreateObjectOfClass(InputManager::kClassID, 0, kMemManager, kCreateObjectDefault));
        SetManagerAt(kInputManager, m_Input);
    }
    void TearDown() override
    {
        SetManagerAt(kInputManager, nullptr);
        DeleteObject(m_Input);
        HeadlessShellTest::TearDown();
    }

    InputEngine inputEngine;
    InputManager* m_Input = nullptr;
};
}

TEST_F(ShellTouchInputTest, AScriptedDragReachesTheEmulatedMouseThroughTheEngineView)
{
    // 100 points (pixels on this scale-1 screen) to the right, over six refreshes.
    const TempDirectory folder;
    const std::string path = folder.WriteFile("drag.txt", "0.5 swipe 100 240 200 240 0.1\n").c_str();
    QuarnAppController controller;
    HostProcessOptions options;
    options.headless = true;
    options.home = "/tmp";
    options.frameLimit = 50;
    options.inputFile = path;
    ConsoleCapture console;
    ASSERT_EQ(HostApplication::Run(&controller, options), 0);

    const std::vector<InputEngine::Seen>& f = inputEngine.frames;
    size_t began = 0;
    while (began < f.size() && !f[began].down)
        ++began;
    ASSERT_LT(began + 8, f.size());
    // Pressed on the line (y counted up from the bottom: 480 - 240); the display link runs every
    // second refresh, so the first move shares the interval of the press, which reads Began.
    EXPECT_EQ(f[began].touches, 1u);
    EXPECT_EQ(f[began].phase, kTouchBegan);
    EXPECT_GE(f[began].x, 100.0f);
    EXPECT_LT(f[began].x, 200.0f);
    EXPECT_FLOAT_EQ(f[began].y, 240.0f);
    // Held while it moves to the right, then released 100 pixels further.
    size_t i = began + 1;
    for (; i < f.size() && !f[i].up; ++i)
    {
        EXPECT_TRUE(f[i].held) << i;
        EXPECT_EQ(f[i].phase, kTouchMoved) << i;
        EXPECT_GT(f[i].x, f[i - 1].x) << i;
    }
    ASSERT_LT(i, f.size());
    EXPECT_FALSE(f[i].held);
    EXPECT_EQ(f[i].phase, kTouchEnded);
    EXPECT_FLOAT_EQ(f[i].x, 200.0f);
    EXPECT_FLOAT_EQ(f[i].y, 240.0f);
    EXPECT_EQ(f[i + 1].touches, 0u);
    EXPECT_EQ(console.Count("Stale touch detected!\n \n(Filename:  Line: 311)\n\n"), 0u);
}
