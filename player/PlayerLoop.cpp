#include "player/PlayerLoop.h"

#include <cmath>
#include <cstdlib>

#include "core/BehaviourManager.h"
#include "core/DelayedCallManager.h"
#include "core/EngineMessages.h"
#include "core/PlayerTime.h"
#include "core/GameManager.h"
#include "foundation/Log.h"
#include "foundation/MemoryManager.h"
#include "foundation/WebStreamFile.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/shader/RuntimeShader.h"
#include "gfx/screen/ScreenManager.h"
#include "player/BuildSettings.h"
#include "player/EngineStartup.h"
#include "player/GUIEventSeam.h"
#include "player/InputManager.h"
#include "player/ModuleInterfaces.h"
#include "player/PlayerPrefs.h"
#include "player/PlayerRenderHooks.h"
#include "player/PlayerScriptingHooks.h"
#include "player/PreloadManager.h"
#include "player/PlayerSettings.h"
#include "player/TimeManager.h"
#include "player/WWW.h"

namespace
{
PlayerLoopHooks g_Hooks;
PlayerPlatformHooks g_PlatformHooks;
PlayerRenderHooks g_RenderHooks;
bool g_PlayerLoopActive = false;
int g_PlayerPauseState = kPlayerRunning;
int g_TargetFrameRate = -1;

inline void CallHook(void (*hook)())
{
    if (hook != nullptr)
        hook();
}

void SendToAllActiveGameObjects(const EngineMessage& message, MessageData& data)
{
    if (g_PlatformHooks.sendMessageToAllActiveGameObjects != nullptr)
        g_PlatformHooks.sendMessageToAllActiveGameObjects(message, data);
}

// Delayed calls and coroutines whose mode shares a bit with the pass mask.
void DelayedCallPass(int mask)
{
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->Update(mask);
}

// The object model's clocks are the time manager's.
class TimeManagerTimeSource : public PlayerTimeSource
{
public:
    double GetCurTime() const override
    {
        TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? time->GetCurTime() : 0.0;
    }
    int GetFrameCount() const override
    {
        TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? time->GetFrameCount() : 0;
    }
};

// The device's answer when one exists; without a device there is nothing to lose.
bool DeviceIsValid()
{
    return !IsGfxDeviceCreated() || GetGfxDevice().IsValidState();
}

}

void InstallPlayerTimeSource()
{
    static TimeManagerTimeSource source;
    SetPlayerTimeSource(&source);
}

PlayerLoopHooks& GetPlayerLoopHooks()
{
    return g_Hooks;
}

PlayerRenderHooks& GetPlayerRenderHooks()
{
    return g_RenderHooks;
}

PlayerPlatformHooks& GetPlayerPlatformHooks()
{
    return g_PlatformHooks;
}

int GetPlayerPause()
{
    return g_PlayerPauseState;
}

void SetPlayerPause(int state)
{
    if (state == g_PlayerPauseState || (g_PlayerPauseState == kPlayerPaused && state == kPlayerPausedWithoutNotification))
        return;
    if (TryGetBuildSettings() == nullptr)
        return;
    if (IAudio* audio = GetIAudio())
        audio->SetPause(state != kPlayerRunning);
    if (TimeManager* time = GetTimeManagerPtr())
        time->SkipNextDelta();
    if (state == kPlayerPausedWithoutNotification)
    {
        g_PlayerPauseState = state;
        return;
    }
    if (state == kPlayerRunning)
        CallHook(g_PlatformHooks.playerResume);
    g_PlayerPauseState = state;

    MessageData data;
    data.SetBool(state == kPlayerPaused);
    SendToAllActiveGameObjects(kApplicationPause, data);
}

void SetPlayerPaused(bool paused)
{
    SetPlayerPause(paused ? kPlayerPaused : kPlayerRunning);
    PlayerPrefs::Sync();
}

void ForcePlayerPauseForShutdown()
{
    g_PlayerPauseState = kPlayerPaused;
}

bool IsMouseInsideScreen(float x, float y, int width, int height)
{
    return x >= 0.0f && x <= (float)width && y >= 0.0f && y <= (float)height;
}

bool PlayerLoop()
{
    // 1. The recursion guard.
    if (g_PlayerLoopActive)
    {
        LogMessage("PlayerLoop called recursively!", 0, "", 0, kLogModeError, 0, 0);
        return true;
    }
    g_PlayerLoopActive = true;

    // 2. A lost device that does not come back skips the whole frame.
    if (IsGfxDeviceCreated())
    {
        GfxDevice& device = GetGfxDevice();
        if (!device.IsValidState() && !device.HandleInvalidState())
        {
            LogMessage("Skipped frame because GfxDevice is in invalid state (device lost)", 0, "", 0, kLogModeLog, 0,
                       0);
            g_PlayerLoopActive = false;
            return false;
        }
    }

    InputManager* input = GetInputManagerPtr();
    TimeManager* time = GetTimeManagerPtr();

    // 4. Whether the mouse is inside the screen: the screen manager keeps no such state yet.
    // 5. Time.
    if (time != nullptr)
        time->Update();
    // 6. Web requests move on (their callbacks run here, on the main thread), then container
    // downloads count the levels whose data is complete.
    PumpWebRequests();
    FileStream::UpdateAllStreams();
    // 7. Objects the preload thread finished reading are integrated here; then, on rendering
    // frames, renderers that left every camera's view hear so.
    GetPreloadManager().UpdateMainThread();
    if (IsGfxDeviceCreated())
        CallHook(g_RenderHooks.notifyBecameInvisible);
    // 8. Temporary render textures nobody asked for over 15 frames are destroyed.
    if (g_RenderHooks.releaseUnusedRenderTextures != nullptr)
        g_RenderHooks.releaseUnusedRenderTextures(15);
    // 9. Text layouts unused over five frames are deleted.
    CallHook(g_Hooks.TextLayoutPurge);
    // 10. Input axes.
    if (input != nullptr)
        input->ProcessInput();
    // 11. The frame-start pass.
    DelayedCallPass(DelayedCallManager::kRunStartupFrame);
    // 12. A frozen clock.
    if (time != nullptr && std::fabs(time->GetTimeScale()) < 0.000001f)
        CallHook(g_Hooks.PhysicsTimeScaleZero);
    // 13. Application events raised by platform callbacks.
    CallHook(g_PlatformHooks.deliverPendingApplicationMessages);

    // 14. The fixed steps the elapsed time asks for.
    bool firstFixedStep = true;
    while (time != nullptr && time->IsFixedStepDue())
    {
        if (firstFixedStep)
        {
            CallHook(g_Hooks.PhysicsBeforeFixedSteps);
            CallHook(g_Hooks.Physics2DBeforeFixedSteps);
            firstFixedStep = false;
        }
        if (IAudio* audio = GetIAudio())
            audio->FixedUpdate();
        GetFixedBehaviourManager().Update();
        CallHook(g_Hooks.AnimatorFixedEvaluate);
        CallHook(g_Hooks.AnimationUpdate);
        CallHook(g_Hooks.PhysicsFixedSimulate);
        CallHook(g_Hooks.Physics2DFixedSimulate);
        CallHook(g_Hooks.AnimatorFixedWrite);
        DelayedCallPass(DelayedCallManager::kRunFixedFrameRate);
    }
    // 15.
    CallHook(g_Hooks.PhysicsAfterFixedSteps);
    CallHook(g_Hooks.Physics2DAfterFixedSteps);

    // 16. The input reset request as it stands before the scripts run.
    const bool resetRequestedBefore = input != nullptr && input->IsResetRequested();

    // 17. The queued GUI input events go to the OnGUI behaviours.
    CallHook(GetGUIPlayerHooks().dispatchEvents);
    // 18. Mouse events for scripts.
    if (BuildSettings* build = TryGetBuildSettings(); build != nullptr && build->usesOnMouseEvents)
        CallHook(GetPlayerScriptingHooks().sendMouseEvents);
    // 19.
    CallHook(g_Hooks.NavigationUpdate);
    // 20-21. The scripts' "Update" and the pass after it.
    GetBehaviourManager().Update();
    DelayedCallPass(DelayedCallManager::kRunDynamicFrameRate);

    // 22.
    CallHook(g_Hooks.AnimatorFrameEvaluate);
    CallHook(g_Hooks.AnimationUpdate);
    CallHook(g_Hooks.AnimatorFrameWrite);
    // 23. Networking of the network manager and the master-server interface.
    if (GameManager* network = GetManagerPtrAt(kNetworkManager))
        network->UpdateNetworking();
    if (GameManager* masterServer = GetManagerPtrAt(kMasterServerInterfaceManager))
        masterServer->UpdateNetworking();
    // 24. The particle systems' jobs start; they run during the late update.
    CallHook(g_Hooks.ParticlesBeginUpdateAll);
    // 25-26. The scripts' "LateUpdate" and the pass after it, then the audio module's frame.
    GetLateBehaviourManager().Update();
    DelayedCallPass(DelayedCallManager::kRunDynamicFrameRate);
    if (IAudio* audio = GetIAudio())
        audio->Update();
    // 28.
    CallHook(g_Hooks.UpdateTimedParticleList);
    // 30. The particle jobs finish, then renderers queued for a scene-registration update refresh
    // it.
    CallHook(g_Hooks.ParticlesEndUpdateAll);
    CallHook(g_RenderHooks.updateAllRenderers);
    CallHook(g_RenderHooks.updateAllSkinnedMeshes);

    // 29.
    if (DeviceIsValid())
        CallHook(g_Hooks.PhysicsRenderingFrame);
    // 32. Native-to-script messages.
    CallHook(g_PlatformHooks.processSendMessageQueue);
    // 33.
    GetUpdateManager().Update();
    // 34. Every playing video texture takes its next frame.
    if (DeviceIsValid())
        if (IAudio* audio = GetIAudio())
            audio->UpdateVideoTextures();

    // 35-37. Render; the end-of-frame pass (after rendering, before presenting); end the device's
    // frame and present.
    if (IsGfxDeviceCreated())
        RenderFrame();
    DelayedCallPass(DelayedCallManager::kEndOfFrame);
    if (IsGfxDeviceCreated())
    {
        GetGfxDevice().EndFrame();
        PresentFrame();
    }

    // 39. A pending resolution or full-screen request.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->ApplyRequests();
    // 40-41.
    if (input != nullptr)
    {
        input->NewFrame();
        if (!resetRequestedBefore && input->IsResetRequested())
            input->ResetInputAxes();
    }
    // 42.
    GetMemoryManager().NotifyFrameEnd(false);
    // Coroutine records whose managed objects the finalizer thread let go of.
    CallHook(GetPlayerScriptingHooks().drainCoroutineReleases);
    // What the frame stored (a new best score) reaches the disk now, not only at a pause or exit.
    PlayerPrefs::SyncIfChanged();
    // 43.
    CallHook(g_PlatformHooks.drainGameCenterCallbackQueue);
    // 44.
    if (IsGfxDeviceCreated())
        GetGfxDevice().ResetFrameStats();
    // 45. The one-frame renderers go (and removals the frame deferred are applied).
    CallHook(g_RenderHooks.clearFrameList);

    g_PlayerLoopActive = false;
    return true;
}

void ReleaseMemoryUnderPressure()
{
    if (GetPlayerRenderHooks().releaseUnusedRenderTextures != nullptr)
        GetPlayerRenderHooks().releaseUnusedRenderTextures(0);
    if (GetPlayerLoopHooks().TextLayoutFlush != nullptr)
        GetPlayerLoopHooks().TextLayoutFlush();
}

void RenderFrame()
{
    GfxDevice& device = GetGfxDevice();
    for (;;)
    {
        if (!device.IsInsideFrame())
            device.BeginFrame();
        if (device.IsValidState())
            break;
        if (!device.HandleInvalidState())
        {
            LogMessage("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 0, "", 0,
                       kLogModeLog, 0, 0);
            return;
        }
    }
    // The grabs of the last frame are forgotten; then the texture cameras, the screen cameras,
    // the immediate-mode GUI on top and the shell's step over the drawn frame.
    Glimmer::ResetGrabTextures();
    CallHook(g_RenderHooks.renderOffscreenCameras);
    CallHook(g_RenderHooks.renderCameras);
    CallHook(GetGUIPlayerHooks().repaint);
    CallHook(g_PlatformHooks.frameDrawn);
}

void PresentFrame()
{
    GetGfxDevice().PresentFrame();
}

void RunFrame()
{
    if (g_PlayerPauseState != kPlayerRunning)
        return;
    PlayerLoop();
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr && input->GetShouldQuit())
    {
        PlayerCleanup();
        CallHook(g_PlatformHooks.runtimeStaticCleanup);
        std::exit(0);
    }
}

void InputTick()
{
    if (g_PlayerPauseState != kPlayerRunning)
        return;
    CallHook(g_PlatformHooks.sampleMotionSensors);
    CallHook(g_PlatformHooks.inputFrameStep);
}

void ApplicationQuitStep()
{
    if (TryGetPlayerSettings() == nullptr)
        return;
    if (InputManager* input = GetInputManagerPtr())
        input->QuitApplication();
    MessageData data;
    SendToAllActiveGameObjects(kApplicationQuit, data);
    if (IAudio* audio = GetIAudio())
        audio->StopVideoTextures();
    if (GameManager* network = GetManagerPtrAt(kNetworkManager))
        network->ShutdownNetworking();
    if (GameManager* masterServer = GetManagerPtrAt(kMasterServerInterfaceManager))
        masterServer->ShutdownNetworking();
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->SetShowCursor(true);
        screen->SetLockCursor(false);
    }
    StopPreloadManager();
}

int GetTargetFrameRate()
{
    return g_TargetFrameRate;
}

void SetTargetFrameRate(int rate)
{
    g_TargetFrameRate = rate;
    if (g_PlatformHooks.setDisplayLinkFrameRate != nullptr)
        g_PlatformHooks.setDisplayLinkFrameRate(rate);
}

int GetClampedTargetFrameRate()
{
    if (g_TargetFrameRate < 1)
        return 30;
    return g_TargetFrameRate > 60 ? 60 : g_TargetFrameRate;
}

bool GetRunInBackground()
{
    PlayerSettings* settings = TryGetPlayerSettings();
    return settings != nullptr && settings->runInBackground;
}

void SetRunInBackground(bool value)
{
    PlayerSettings* settings = TryGetPlayerSettings();
    if (settings == nullptr || settings->runInBackground == value)
        return;
    settings->runInBackground = value;
    if (value)
        SetPlayerPause(kPlayerRunning);
}
