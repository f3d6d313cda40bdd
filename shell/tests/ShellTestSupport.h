#pragma once

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "platform/app/HostApplication.h"
#include "foundation/tests/ConsoleCapture.h"
#include "platform/app/HostDevice.h"
#include "platform/app/HostView.h"
#include "shell/Classes/QuarnAppController.h"
#include "shell/Classes/Quarn/GlesHelper.h"
#include "shell/tests/ShellTestEngine.h"
#include "foundation/tests/FreshProcess.h"

// The engine side as a recording double over the interim engine (which keeps real surfaces).
class RecordingEngine : public ShellTestEngine
{
public:
    std::vector<std::string> calls;
    int npotSupport = 2;
    int runFrames = 0;
    int shellDrivenFrames = 0;
    int undrawnFrames = 0;  // run while the main display's clears and draws were dropped
    std::vector<std::string> cameraRects;

    void StartEngine(const std::string& bundlePath) override
    {
        calls.push_back("StartEngine");
        ShellTestEngine::StartEngine(bundlePath);
    }
    void LoadFirstLevelAndBeginStats() override { calls.push_back("LoadFirstLevelAndBeginStats"); }
    void InputTick() override { calls.push_back("InputTick"); }
    void RunFrame() override
    {
        ++runFrames;
        shellDrivenFrames += ShellDrivenFrame ? 1 : 0;
        undrawnFrames += ScreenDrawsDropped::Active() ? 1 : 0;
        calls.push_back(ShellDrivenFrame ? "RunFrame(shell)" : "RunFrame");
        ShellTestEngine::RunFrame();
    }
    void SetPlayerPaused(bool paused) override
    {
        calls.push_back(paused ? "SetPlayerPaused(true)" : "SetPlayerPaused(false)");
        ShellTestEngine::SetPlayerPaused(paused);
    }
    void QuitPlayerAndCleanup() override { calls.push_back("QuitPlayerAndCleanup"); }
    int GetNPOTRenderTextureSupport() override { return npotSupport; }
    void SetCameraWindowRect(float x, float y, float w, float h) override
    {
        cameraRects.push_back(std::to_string((int)w) + "x" + std::to_string((int)h));
    }
    size_t Count(const std::string& call) const
    {
        size_t n = 0;
        for (const std::string& c : calls)
            n += c == call;
        return n;
    }
};

// A headless platform with a 320 × 480 main screen of scale 1 and the recording engine installed.
// Each test needs a process of its own: launching the controller initialises the display manager,
// which happens once per process.
class HeadlessShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (RanInAFreshChildProcess())
            GTEST_SKIP() << "ran in a process of its own";
        // The application configures the screen from the device facts when it runs.
        HostDeviceFacts& facts = HostDevice::Current().Facts();
        facts.screenWidth = 320.0f;
        facts.screenHeight = 480.0f;
        facts.screenScale = 1.0f;
        HostScreen::MainScreen()->Configure({320.0f, 480.0f}, 1.0f);
        ASSERT_TRUE(HostInitializePlatform(true));
        SetShellEngine(&engine);
    }
    void TearDown() override { SetShellEngine(nullptr); }

    RecordingEngine engine;
};

// An application controller that runs its steps after the launch, each on its own run-loop turn
// the given seconds after the one before, then ends the run.
class SteppedAppController : public QuarnAppController
{
public:
    std::vector<std::pair<double, std::function<void()>>> steps;
    bool DidFinishLaunchingWithOptions(HostApplication* app, const HostLaunchOptions& options) override
    {
        const bool result = QuarnAppController::DidFinishLaunchingWithOptions(app, options);
        double at = 0.5;
        for (auto& step : steps)
        {
            at += step.first;
            app->PerformAfterDelay(at, step.second);
        }
        app->PerformAfterDelay(at + 0.2, [app] { app->Terminate(); });
        return result;
    }
};
