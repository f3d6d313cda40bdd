#include "shell/Classes/ShellEngine.h"

#include "shell/Classes/iPhone/MotionSensors.h"
#include "shell/Classes/iPhone/Screenshot.h"
#include "shell/Classes/FrameStats.h"
#include "shell/Classes/ShellTestTooling.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "core/PPtr.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/material/Material.h"
#include "textures/LowerResBlitTexture.h"
#include "platform/app/HostApplication.h"
#include "platform/app/HostGLContext.h"
#include "shell/Classes/ProgramStart.h"
#include "shell/Classes/QuarnAppController.h"
#include "shell/Classes/Quarn/DisplayManager.h"
#include "shell/Classes/SendMessageQueue.h"
#include "shell/Classes/iPhone/DeviceInfo.h"
#include "shell/Classes/iPhone/HardwareStats.h"
#include "shell/Classes/iPhone/MotionSensors.h"
#include "shell/Classes/iPhone/Screenshot.h"
#include "shell/Classes/iPhone/ScreenManagerIPhone.h"
#include "shell/Classes/iPhone/iPhoneTouchInput.h"
#include "platform/app/HostBundle.h"
#include "player/ApplicationServices.h"
#include "player/WWW.h"
#include "player/MasterServerInterface.h"
#include "player/EngineStartup.h"
#include "player/LevelSwitching.h"
#include "player/PlayerLoop.h"
#include "player/PlayerSettings.h"
#include "player/QualitySettings.h"
#include "player/TimeManager.h"
#include "player/TouchInput.h"
#include "render/camera/CameraManager.h"
#include "render/imagefilters/ImageFilters.h"
#include "scripting/PlayerScriptingServices.h"
#include "scripting/bindings/DisplayBindings.h"
#include "shell/social/GameCenterSocialPlatform.h"

namespace
{
IShellEngine* g_Engine = nullptr;
const ShellTestTooling* g_TestTooling = nullptr;

PlayerShellEngine& PlayerEngine()
{
    static PlayerShellEngine engine;
    return engine;
}

// A render-surface handle of the shell: what it was made from.
struct SurfaceRecord
{
    unsigned texture;
    unsigned renderbuffer;
    int width;
    int height;
    bool highPrecision;
};

// The game clock of a headless run: the host's virtual display clock, so frame times (and every
// wait measured in game time) are the same on every run.
double HeadlessClock()
{
    HostApplication* application = HostApplication::Shared();
    return application != nullptr ? application->Time() : 0.0;
}

void ProcessQueuedMessages()
{
    ProcessSendMessageQueue();
}

// The controllers are polled inside the touch step, after the mouse emulation.
void TouchInputStep()
{
    InputFrameStep();
    PollGameControllers();
}

// Headless, the main display's context comes from the driver's loading thread: the engine's
// graphics start runs its device-free part while that thread works. The device is the GLES 2 one.
bool StartGraphicsBeforeDevice()
{
    if (!HostGLContext::FirstContextMadeBeside())
        return false;
    AnnounceGfxDeviceGLES20();
    return true;
}

// A script's quit ends the process after this: the last screenshot is written first.
void StaticCleanupAfterScreenshots()
{
    WaitForScreenshotWriter();
    RuntimeStaticCleanup();
}
}

void SetShellTestTooling(const ShellTestTooling* tooling)
{
    g_TestTooling = tooling;
}

const ShellTestTooling* GetShellTestTooling()
{
    return g_TestTooling;
}

IShellEngine& GetShellEngine()
{
    return g_Engine != nullptr ? *g_Engine : PlayerEngine();
}

void SetShellEngine(IShellEngine* engine)
{
    g_Engine = engine;
}

// The web requests' bounds (player/WWW.h): a number key replaces its default; a key that is
// absent, not a number or out of its range keeps it.
WebRequestLimits ReadWebRequestLimits()
{
    WebRequestLimits limits;
    const auto bundleNumber = [](const char* key, double low, double high, double current) {
        double value = 0.0;
        if (!HostBundle::Main().ObjectForInfoDictionaryKey(key).GetNumber(&value) || !(value >= low && value <= high))
            return current;
        return value;
    };
    limits.connectSeconds = bundleNumber("QuarnWebConnectTimeout", 0.001, 3600.0, limits.connectSeconds);
    limits.lowSpeedBytesPerSecond =
        (int)bundleNumber("QuarnWebLowSpeedLimit", 1.0, 1e9, (double)limits.lowSpeedBytesPerSecond);
    limits.lowSpeedSeconds = (int)bundleNumber("QuarnWebLowSpeedTime", 1.0, 3600.0, (double)limits.lowSpeedSeconds);
    limits.requestSeconds = bundleNumber("QuarnWebRequestTimeout", 0.001, 86400.0, limits.requestSeconds);
    limits.maxResponseBytes =
        (int64_t)bundleNumber("QuarnWebMaxResponseSize", 1.0, 1e15, (double)limits.maxResponseBytes);
    return limits;
}

void InstallShellFrameSteps()
{
    // The shell's steps of the frame.
    InstallPlayerLoopStep(PlayerLoopSlot::MotionSensors, "shell", &SampleMotionSensors);
    InstallPlayerLoopStep(PlayerLoopSlot::TouchInput, "shell", &TouchInputStep);
    InstallPlayerLoopStep(PlayerLoopSlot::ApplicationMessages, "shell", &DeliverPendingApplicationMessages);
    InstallPlayerLoopStep(PlayerLoopSlot::SendMessageQueue, "shell", &ProcessQueuedMessages);
    InstallPlayerLoopStep(PlayerLoopSlot::GameCenterQueue, "shell", &DrainGameCenterCallbackQueue);

    PlayerServices& services = GetPlayerServices();
    services.setDisplayLinkFrameRate = &SetDisplayLinkFrameRate;
    services.onMainDisplayReady = &OnMainDisplayReady;
    services.runtimeStarted = &HostGLContext::RuntimeStarted;
    services.startGraphicsBeforeDevice = &StartGraphicsBeforeDevice;
    services.runtimeStaticCleanup = &StaticCleanupAfterScreenshots;
    // The touch table follows the host's touches; its step runs once per display-link tick.
    InstallTouchInputPlatform();
    services.startMotionSensors = &StartMotionSensors;
    services.hardwareStatsReport = &HardwareStatsReport;
    // The master server's host is a bundle setting ("QuarnMasterServerHost"), unset by default: no
    // master is contacted until a bundle names one.
    const HostValue& masterHost = HostBundle::Main().ObjectForInfoDictionaryKey("QuarnMasterServerHost");
    MasterServerInterface::SetDefaultMasterServerHost(masterHost.IsString() ? masterHost.String() : std::string());
    SetWebRequestLimits(ReadWebRequestLimits());
    services.resetInputState = &ResetInputState;
    services.shutdownInputState = &ShutdownInputState;
}

bool ContextHasGLExtension(const char* name)
{
    const char* list = (const char*)glGetString(GL_EXTENSIONS);
    if (list == nullptr || name == nullptr || *name == '\0')
        return false;
    const size_t length = std::strlen(name);
    for (const char* p = std::strstr(list, name); p != nullptr; p = std::strstr(p + 1, name))
    {
        // Whole names only: "GL_EXT_foo" must not match "GL_EXT_foobar".
        const bool startsWord = p == list || p[-1] == ' ';
        const bool endsWord = p[length] == ' ' || p[length] == '\0';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

RenderSurfaceBase* MakeSurfaceRecord(RenderSurfaceBase* existing, unsigned texture, unsigned renderbuffer, int width,
                                     int height, bool highPrecision)
{
    SurfaceRecord* record =
        existing != nullptr ? reinterpret_cast<SurfaceRecord*>(existing) : new SurfaceRecord();
    *record = SurfaceRecord{texture, renderbuffer, width, height, highPrecision};
    return reinterpret_cast<RenderSurfaceBase*>(record);
}

void DestroySurfaceRecord(RenderSurfaceBase* surface)
{
    delete reinterpret_cast<SurfaceRecord*>(surface);
}

void BlitLowerResTarget(unsigned texture, int targetWidth, int targetHeight, int screenWidth, int screenHeight)
{
    if (!IsGfxDeviceCreated())
        return;
    // The texture is made on first use and kept for the rest of the process (hide flags 13: asset
    // unloading never takes it); the copy material is the engine's one of "Hidden/BlitCopy".
    static PPtr<LowerResBlitTexture> blitTexture;
    Material* material = GetBlitCopyMaterial();
    if (material == nullptr)
        return;
    LowerResBlitTexture* target = blitTexture.Dereference();
    if (target == nullptr)
    {
        target = LowerResBlitTexture::Create(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemTexture);
        target->SetHideFlags(13);
        blitTexture = PPtr<LowerResBlitTexture>(target->GetInstanceID());
    }

    // The screen's whole pixels are the window while the copy draws.
    CameraManager* cameras = GetCameraManagerPtr();
    const Rectf savedWindow = cameras != nullptr ? cameras->GetWindowRect() : Rectf();
    if (cameras != nullptr)
        cameras->SetWindowRect(Rectf(0.0f, 0.0f, (float)screenWidth, (float)screenHeight));

    LowerResBlitTexture::SetGLTexture(*target, texture, (UInt32)targetWidth, (UInt32)targetHeight);
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(0, 0, screenWidth, screenHeight);
    device.Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    GfxDepthState noDepthTest;
    noDepthTest.depthWrite = 0;
    noDepthTest.depthFunc = kFuncDisabled;
    device.SetDepthState(device.CreateDepthState(noDepthTest));
    // Into the framebuffer the display bound (the system framebuffer), not the device's target.
    Graphics::Blit(target, nullptr, material, -1, false);

    if (cameras != nullptr)
        cameras->SetWindowRect(savedWindow);
}

// ----- PlayerShellEngine

// The managed Display class reaches the shell's display manager through this table: the
// scripting host sits below the shell and cannot call it directly.
static void InstallDisplayBindingBackend()
{
    DisplayBindingBackend backend;
    backend.getSystemExtents = [](void* screen, int* width, int* height) {
        GetDisplaySystemExtents(static_cast<HostScreen*>(screen), width, height);
    };
    backend.getRenderingBuffers = [](void* screen, void** color, void** depth) {
        RenderSurfaceBase* colorSurface = nullptr;
        RenderSurfaceBase* depthSurface = nullptr;
        GetDisplayRenderingBuffers(static_cast<HostScreen*>(screen), &colorSurface, &depthSurface);
        *color = colorSurface;
        *depth = depthSurface;
    };
    backend.setRenderingResolution = [](void* screen, int width, int height) {
        SetDisplayRenderingResolution(static_cast<HostScreen*>(screen), width, height);
    };
    SetDisplayBindingBackend(&backend);
}

void PlayerShellEngine::StartEngine(const std::string& bundlePath)
{
    InstallShellFrameSteps();
    InstallPlayerScriptingServices();
    InstallScreenManagerIPhoneFactory();
    InstallDisplayBindingBackend();
    GetApplicationPlatformQueries().systemLanguage = &GetSystemLanguage;
    GetApplicationPlatformQueries().internetReachability = &GetInternetReachability;
    ::StartEngine(EngineString(bundlePath.c_str()));
    if (g_TestTooling != nullptr && g_TestTooling->afterEngineStart != nullptr)
        g_TestTooling->afterEngineStart();
    StartFrameStats();
    HostApplication* application = HostApplication::Shared();
    if (application != nullptr && application->IsHeadless() && GetTimeManagerPtr() != nullptr)
    {
        GetTimeManager().SetClock(&HeadlessClock);
        GetTimeManager().ResetTime();
    }
}

void PlayerShellEngine::LoadFirstLevelAndBeginStats()
{
    ::LoadFirstLevelAndBeginStats();
}

int PlayerShellEngine::GetTargetFrameRate()
{
    return ::GetTargetFrameRate();
}

void PlayerShellEngine::InputTick()
{
    ::InputTick();
}

void PlayerShellEngine::RunFrame()
{
    FrameStatsBeginFrame();
    ::RunFrame();
    FrameStatsEndFrame();
    EndStartupAfterFirstFrame();
    RunAfterFrameSteps();
}

void PlayerShellEngine::SetPlayerPaused(bool paused)
{
    ::SetPlayerPaused(paused);
}

void PlayerShellEngine::ReloadLevelFromDisk()
{
    ReloadLoadedLevelFromDisk();
}

void PlayerShellEngine::SetPlayerPauseState(int state)
{
    ::SetPlayerPause(state);
}

void PlayerShellEngine::QuitPlayerAndCleanup()
{
    if (g_TestTooling != nullptr && g_TestTooling->beforeShutdown != nullptr)
        g_TestTooling->beforeShutdown();
    StopFrameStats();
    WaitForScreenshotWriter();
    ::QuitPlayerAndCleanup();
}

GfxDevice* PlayerShellEngine::CreateGfxDeviceGLES20()
{
    return ::CreateGfxDeviceGLES20();
}

void PlayerShellEngine::FinishRendering()
{
    if (IsGfxDeviceCreated())
        GetGfxDevice().FinishRendering();
    else if (HostGLContext::CurrentContext() != nullptr)
        glFinish();
}

bool PlayerShellEngine::HasGLExtension(const char* name)
{
    return ContextHasGLExtension(name);
}

RenderSurfaceBase* PlayerShellEngine::CreateColorSurface(int, RenderSurfaceBase* existing, unsigned texture,
                                                         unsigned renderbuffer, int width, int height,
                                                         bool use32bitColor)
{
    return MakeSurfaceRecord(existing, texture, renderbuffer, width, height, use32bitColor);
}

RenderSurfaceBase* PlayerShellEngine::CreateDepthSurface(int, RenderSurfaceBase* existing, unsigned renderbuffer,
                                                         int width, int height, bool use24bitDepth)
{
    return MakeSurfaceRecord(existing, 0, renderbuffer, width, height, use24bitDepth);
}

void PlayerShellEngine::DestroyColorSurface(RenderSurfaceBase* surface)
{
    DestroySurfaceRecord(surface);
}

void PlayerShellEngine::DestroyDepthSurface(RenderSurfaceBase* surface)
{
    DestroySurfaceRecord(surface);
}

void PlayerShellEngine::DetachCamerasFromBuffers(RenderSurfaceBase*, RenderSurfaceBase*)
{
    // No camera renders into a shell surface yet: finishing the GL work is all that is left.
    FinishRendering();
}

void PlayerShellEngine::SetCameraWindowRect(float, float, float width, float height)
{
    // The screen manager's size change reaches the camera manager's window rectangle.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetScreenSize(width, height);
}

void PlayerShellEngine::BlitTargetToScreen(unsigned texture, int targetWidth, int targetHeight, int screenWidth,
                                           int screenHeight)
{
    BlitLowerResTarget(texture, targetWidth, targetHeight, screenWidth, screenHeight);
}

bool PlayerShellEngine::UseDisplayBuffer32Bit()
{
    PlayerSettings* settings = TryGetPlayerSettings();
    return settings == nullptr || settings->use32BitDisplayBuffer;
}

bool PlayerShellEngine::UseDepthBuffer24Bit()
{
    PlayerSettings* settings = TryGetPlayerSettings();
    return settings == nullptr || settings->use24BitDepthBuffer;
}

bool PlayerShellEngine::UseOSAutorotation()
{
    PlayerSettings* settings = TryGetPlayerSettings();
    return settings == nullptr || settings->useOSAutorotation;
}

int PlayerShellEngine::GetTargetResolution()
{
    PlayerSettings* settings = TryGetPlayerSettings();
    return settings != nullptr ? settings->targetResolution : 0;
}

float PlayerShellEngine::GetAccelerometerFrequency()
{
    PlayerSettings* settings = TryGetPlayerSettings();
    return settings != nullptr ? (float)settings->accelerometerFrequency : 60.0f;
}

int PlayerShellEngine::GetQualityAntiAliasingSamples(int fallback)
{
    QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().antiAliasing : fallback;
}
