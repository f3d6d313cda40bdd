#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "platform/host/app/HostApplication.h"
#include "platform/host/app/HostDevice.h"
#include "platform/host/app/HostView.h"
#include "platform/ios/Classes/QuarnAppController.h"
#include "platform/ios/tests/ShellTestEngine.h"

// Captures console output while alive (nothing reaches standard output meanwhile).
class ConsoleRecorder
{
public:
    ConsoleRecorder()
    {
        Lines().clear();
        SetConsolePrintHook(&Hook);
    }
    ~ConsoleRecorder() { SetConsolePrintHook(nullptr); }
    const std::vector<std::string>& lines() const { return Lines(); }
    size_t Count(const std::string& text) const
    {
        size_t n = 0;
        for (const std::string& l : Lines())
            n += l == text;
        return n;
    }

private:
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string>* lines = new std::vector<std::string>();
        return *lines;
    }
    static int Hook(int, const char* format, va_list args)
    {
        char text[2048];
        vsnprintf(text, sizeof(text), format, args);
        Lines().push_back(text);
        return 0;
    }
};

// The engine side as a recording double over the interim engine (which keeps real surfaces).
class RecordingEngine : public ShellTestEngine
{
public:
    std::vector<std::string> calls;
    int npotSupport = 2;
    int runFrames = 0;
    int shellDrivenFrames = 0;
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
class HeadlessShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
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
