/*
 * Runs a frame as a walk over a table of slots, each holding at most one step function. RunFrame
 * calls PlayerLoop, which walks the frame's groups in order and draws through RenderFrame;
 * InputTick and RunAfterFrameSteps walk the Tick and AfterFrame groups on calls of their own. The
 * table starts with the player's own steps, and other owners fill or replace slots through
 * InstallPlayerLoopStep. The pause state sits beside it: RunFrame and InputTick do nothing unless
 * it reads running, and SetPlayerPause changes it and tells audio and scripts.
 */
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
#include "player/InputManager.h"
#include "player/ModuleInterfaces.h"
#include "player/PlayerPrefs.h"
#include "player/PreloadManager.h"
#include "player/PlayerSettings.h"
#include "player/TimeManager.h"
#include "player/WWW.h"

namespace
{
// Hooks that other code fills in through GetPlayerServices; this file tests a hook for null before
// calling it.
PlayerServices g_Services;
// True while PlayerLoop is on the stack; both of its normal exits must clear it.
bool g_PlayerLoopActive = false;
int g_PlayerPauseState = kPlayerRunning;
// Kept as given, without clamping; values below 1 mean the default rate of
// GetClampedTargetFrameRate.
int g_TargetFrameRate = -1;
// The input reset request as it stood before the scripts ran (InputResetBeforeScripts).
bool g_ResetRequestedBeforeScripts = false;

// The order of the enumerators matters: GroupsAreContiguous compares their numbers along the slot
// table.
enum class SlotGroup : unsigned char
{
    Tick,
    FrameStart,
    BeforeFixed,
    Fixed,
    Update,
    Render,
    FrameEnd,
    AfterFrame,
};

enum class SlotCondition : unsigned char
{
    Always,
    DeviceCreated,
    DeviceValid,
    TimeScaleZero,
    MouseEvents,
};

struct SlotInfo
{
    const char* name;
    const char* owner;
    SlotGroup group;
    SlotCondition condition;
};

// A slot's enum value is its index here and in g_Steps, so both tables must follow the order of
// the slot list.
constexpr SlotInfo kSlots[] = {
#define QUARN_PLAYER_LOOP_SLOT_INFO(slot, group, condition, owner) \
    {#slot, #owner, SlotGroup::group, SlotCondition::condition},
    QUARN_PLAYER_LOOP_SLOTS(QUARN_PLAYER_LOOP_SLOT_INFO)
#undef QUARN_PLAYER_LOOP_SLOT_INFO
};
static_assert(sizeof(kSlots) / sizeof(kSlots[0]) == kPlayerLoopSlotCount, "one entry per slot");

// A group's slots follow each other in the table, in group order.
constexpr bool GroupsAreContiguous()
{
    // Comparing neighbours is enough: with the groups Tick, Update, Tick the third entry fails, as
    // 0 is less than 4, so a group can't resume after another has begun.
    for (int i = 1; i < kPlayerLoopSlotCount; ++i)
        if ((int)kSlots[i].group < (int)kSlots[i - 1].group)
            return false;
    return true;
}
static_assert(GroupsAreContiguous(), "the table lists the groups in order, each in one run");

void SendToAllActiveGameObjects(const EngineMessage& message, MessageData& data)
{
    if (g_Services.sendMessageToAllActiveGameObjects != nullptr)
        g_Services.sendMessageToAllActiveGameObjects(message, data);
}

inline void CallService(void (*service)())
{
    if (service != nullptr)
        service();
}

// Delayed calls and coroutines whose mode shares a bit with the pass mask.
void DelayedCallPass(int mask)
{
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->Update(mask);
}

// ----- The player's own steps

void TimeStep()
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->Update();
}

void InputAxesStep()
{
    if (InputManager* input = GetInputManagerPtr())
        input->ProcessInput();
}

void FixedAudioStep()
{
    if (IAudio* audio = GetIAudio())
        audio->FixedUpdate();
}

void InputResetBeforeScriptsStep()
{
    InputManager* input = GetInputManagerPtr();
    // Without an input manager the snapshot is false, which also clears a value left from the
    // frame before.
    g_ResetRequestedBeforeScripts = input != nullptr && input->IsResetRequested();
}

void NetworkingStep()
{
    if (GameManager* network = GetManagerPtrAt(kNetworkManager))
        network->UpdateNetworking();
    if (GameManager* masterServer = GetManagerPtrAt(kMasterServerInterfaceManager))
        masterServer->UpdateNetworking();
}

void AudioStep()
{
    if (IAudio* audio = GetIAudio())
        audio->Update();
}

void VideoTexturesStep()
{
    if (IAudio* audio = GetIAudio())
        audio->UpdateVideoTextures();
}

void PresentStep()
{
    // The device's frame is closed before it is presented; PresentFrame itself doesn't end it.
    GetGfxDevice().EndFrame();
    PresentFrame();
}

void ScreenRequestsStep()
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->ApplyRequests();
}

// Key edges for the next frame; a reset the scripts asked for this frame happens now.
void InputNewFrameStep()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    input->NewFrame();
    // Only a request raised after the snapshot is carried out here; one that already stood before
    // the scripts is left alone by this step.
    if (!g_ResetRequestedBeforeScripts && input->IsResetRequested())
        input->ResetInputAxes();
}

constexpr PlayerLoopStepEntry PlayerEntry(PlayerLoopStep step)
{
    return PlayerLoopStepEntry{step, "player"};
}

// The player's own step of a slot, as its table entry; empty for a slot another owner fills.
// (The entry says whether there is a step, so building the table never compares a function's
// address with null, which a sanitized build cannot do in a constant expression.)
constexpr PlayerLoopStepEntry PlayerOwnStep(PlayerLoopSlot slot)
{
    // The lambdas capture nothing, so they convert to plain function pointers and can be used in a
    // constant expression.
    switch (slot)
    {
    case PlayerLoopSlot::MouseInsideScreen: return PlayerEntry(&UpdateMouseInsideScreen);
    case PlayerLoopSlot::Time: return PlayerEntry(&TimeStep);
    case PlayerLoopSlot::WebRequests: return PlayerEntry(&PumpWebRequests);
    case PlayerLoopSlot::StreamedLevels: return PlayerEntry(&FileStream::UpdateAllStreams);
    case PlayerLoopSlot::PreloadIntegration: return PlayerEntry([] { GetPreloadManager().UpdateMainThread(); });
    case PlayerLoopSlot::InputAxes: return PlayerEntry(&InputAxesStep);
    case PlayerLoopSlot::StartupFramePass: return PlayerEntry([] { DelayedCallPass(DelayedCallManager::kRunStartupFrame); });
    case PlayerLoopSlot::FixedAudio: return PlayerEntry(&FixedAudioStep);
    case PlayerLoopSlot::FixedUpdate: return PlayerEntry([] { GetFixedBehaviourManager().Update(); });
    case PlayerLoopSlot::FixedDelayedCalls: return PlayerEntry([] { DelayedCallPass(DelayedCallManager::kRunFixedFrameRate); });
    case PlayerLoopSlot::InputResetBeforeScripts: return PlayerEntry(&InputResetBeforeScriptsStep);
    case PlayerLoopSlot::Update: return PlayerEntry([] { GetBehaviourManager().Update(); });
    // Both slots run the same mask, so calls in the dynamic-frame-rate mode are looked at twice in
    // a frame, in two different places of the order.
    case PlayerLoopSlot::UpdateDelayedCalls:
    case PlayerLoopSlot::LateUpdateDelayedCalls:
        return PlayerEntry([] { DelayedCallPass(DelayedCallManager::kRunDynamicFrameRate); });
    case PlayerLoopSlot::Networking: return PlayerEntry(&NetworkingStep);
    case PlayerLoopSlot::LateUpdate: return PlayerEntry([] { GetLateBehaviourManager().Update(); });
    case PlayerLoopSlot::Audio: return PlayerEntry(&AudioStep);
    case PlayerLoopSlot::UpdateManager: return PlayerEntry([] { GetUpdateManager().Update(); });
    case PlayerLoopSlot::VideoTextures: return PlayerEntry(&VideoTexturesStep);
    case PlayerLoopSlot::ResetGrabTextures: return PlayerEntry(&Glimmer::ResetGrabTextures);
    case PlayerLoopSlot::EndOfFramePass: return PlayerEntry([] { DelayedCallPass(DelayedCallManager::kEndOfFrame); });
    case PlayerLoopSlot::Present: return PlayerEntry(&PresentStep);
    case PlayerLoopSlot::ScreenRequests: return PlayerEntry(&ScreenRequestsStep);
    case PlayerLoopSlot::InputNewFrame: return PlayerEntry(&InputNewFrameStep);
    case PlayerLoopSlot::MemoryFrameEnd: return PlayerEntry([] { GetMemoryManager().NotifyFrameEnd(false); });
    case PlayerLoopSlot::PreferencesSync: return PlayerEntry(&PlayerPrefs::SyncIfChanged);
    case PlayerLoopSlot::ResetFrameStats: return PlayerEntry([] { GetGfxDevice().ResetFrameStats(); });
    default: return {};
    }
}

// The struct lets the array be returned by value and assigned whole, which a bare array can't be;
// ResetPlayerLoopSteps relies on that.
struct StepTable
{
    PlayerLoopStepEntry entries[kPlayerLoopSlotCount];
};

constexpr StepTable PlayerOwnSteps()
{
    StepTable table{};
    for (int i = 0; i < kPlayerLoopSlotCount; ++i)
        table.entries[i] = PlayerOwnStep((PlayerLoopSlot)i);
    return table;
}

// Constant-initialised: owners may install from their static start-up callbacks.
constinit StepTable g_Steps = PlayerOwnSteps();

bool ConditionHolds(SlotCondition condition)
{
    switch (condition)
    {
    case SlotCondition::Always: return true;
    case SlotCondition::DeviceCreated: return IsGfxDeviceCreated();
    // The existence test comes first so that GetGfxDevice isn't called before there is a device.
    case SlotCondition::DeviceValid: return IsGfxDeviceCreated() && GetGfxDevice().IsValidState();
    case SlotCondition::TimeScaleZero:
    {
        TimeManager* time = GetTimeManagerPtr();
        // A tolerance instead of an exact comparison: a scale of 0.0000005 counts as zero, 0.01
        // does not. Without a time manager the condition fails, so the slot's step is skipped.
        return time != nullptr && std::fabs(time->GetTimeScale()) < 0.000001f;
    }
    case SlotCondition::MouseEvents:
    {
        BuildSettings* build = TryGetBuildSettings();
        return build != nullptr && build->usesOnMouseEvents;
    }
    }
    // Reached only for a value outside the enumerators, since each case above returns.
    return false;
}

// The first slot of the group and the one past its last.
struct SlotRange
{
    int first;
    int end;
};

// Relies on the groups being contiguous, because the second loop stops at the first slot of
// another group. A group without slots gives first and end both equal to the slot count, so its
// walk does nothing.
constexpr SlotRange GroupRange(SlotGroup group)
{
    int first = 0;
    while (first < kPlayerLoopSlotCount && kSlots[first].group != group)
        ++first;
    int end = first;
    while (end < kPlayerLoopSlotCount && kSlots[end].group == group)
        ++end;
    return SlotRange{first, end};
}

// The group's slots in order; an empty slot costs one test, a condition is asked only of a slot
// that holds a step.
template <SlotGroup group>
void WalkGroup()
{
    constexpr SlotRange range = GroupRange(group);
    for (int i = range.first; i < range.end; ++i)
    {
        // The entry is read when its turn comes, so a step installed or removed by an earlier step
        // of the same walk takes effect at once.
        PlayerLoopStep step = g_Steps.entries[i].step;
        if (step == nullptr)
            continue;
        if constexpr (group == SlotGroup::Tick || group == SlotGroup::Fixed || group == SlotGroup::BeforeFixed)
            step();  // these groups have no conditions (checked below)
        else if (kSlots[i].condition == SlotCondition::Always || ConditionHolds(kSlots[i].condition))
            step();
    }
}

constexpr bool GroupHasOnlyAlways(SlotGroup group)
{
    for (const SlotInfo& slot : kSlots)
        if (slot.group == group && slot.condition != SlotCondition::Always)
            return false;
    return true;
}
static_assert(GroupHasOnlyAlways(SlotGroup::Tick) && GroupHasOnlyAlways(SlotGroup::BeforeFixed) &&
                  GroupHasOnlyAlways(SlotGroup::Fixed),
              "the walk skips the condition in these groups");

// The one pause check of a display-link tick's two calls.
bool PlayerIsRunning()
{
    return g_PlayerPauseState == kPlayerRunning;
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

bool IsSlot(PlayerLoopSlot slot)
{
    return (int)slot < kPlayerLoopSlotCount;  // the enum's type is unsigned
}

}

void InstallPlayerTimeSource()
{
    // A function-local static outlives the call, so the pointer handed over stays valid, and
    // repeated calls install the same object.
    static TimeManagerTimeSource source;
    SetPlayerTimeSource(&source);
}

const char* GetPlayerLoopSlotName(PlayerLoopSlot slot)
{
    // A slot out of range gives the empty text rather than null, so the result can be printed
    // directly.
    return IsSlot(slot) ? kSlots[(int)slot].name : "";
}

const char* GetPlayerLoopSlotOwner(PlayerLoopSlot slot)
{
    return IsSlot(slot) ? kSlots[(int)slot].owner : "";
}

// Replaces whatever the slot held, the player's own step included, and doesn't remember it. A null
// step empties the slot and drops the owner name with it.
void InstallPlayerLoopStep(PlayerLoopSlot slot, const char* owner, PlayerLoopStep step)
{
    if (!IsSlot(slot))
        return;
    g_Steps.entries[(int)slot] = step != nullptr ? PlayerLoopStepEntry{step, owner} : PlayerLoopStepEntry{};
}

// Clears the slot only while it still holds this very step, so an owner shutting down late can't
// evict the one that replaced it. The slot is left empty; the player's own step returns only
// through ResetPlayerLoopSteps or a new install.
void RemovePlayerLoopStep(PlayerLoopSlot slot, PlayerLoopStep step)
{
    if (IsSlot(slot) && g_Steps.entries[(int)slot].step == step)
        g_Steps.entries[(int)slot] = PlayerLoopStepEntry{};
}

PlayerLoopStepEntry GetPlayerLoopStep(PlayerLoopSlot slot)
{
    return IsSlot(slot) ? g_Steps.entries[(int)slot] : PlayerLoopStepEntry{};
}

// Runs the step without asking the slot's condition; a caller outside the walk has to check that
// itself.
void RunPlayerLoopSlot(PlayerLoopSlot slot)
{
    if (PlayerLoopStep step = GetPlayerLoopStep(slot).step)
        step();
}

// Drops the steps of the other owners too, so they have to install theirs again afterwards.
void ResetPlayerLoopSteps()
{
    g_Steps = PlayerOwnSteps();
}

PlayerServices& GetPlayerServices()
{
    return g_Services;
}

int GetPlayerPause()
{
    return g_PlayerPauseState;
}

void SetPlayerPause(int state)
{
    // Besides a repeated state, this refuses the move from a full pause to the silent one: scripts
    // have already been told of the pause. The opposite move, silent to full, goes through and
    // sends the message.
    if (state == g_PlayerPauseState || (g_PlayerPauseState == kPlayerPaused && state == kPlayerPausedWithoutNotification))
        return;
    // Without build settings the call changes nothing, the state included, so the request is lost
    // rather than postponed.
    if (TryGetBuildSettings() == nullptr)
        return;
    // Audio stops for both kinds of pause; only the script message tells them apart.
    if (IAudio* audio = GetIAudio())
        audio->SetPause(state != kPlayerRunning);
    // Asked on each accepted change, going into a pause as well as coming out of it.
    if (TimeManager* time = GetTimeManagerPtr())
        time->SkipNextDelta();
    // Leaves before the script message; the state has to be stored here because the common store
    // below isn't reached.
    if (state == kPlayerPausedWithoutNotification)
    {
        g_PlayerPauseState = state;
        return;
    }
    // The resume hook runs while GetPlayerPause still reports the old, paused state.
    if (state == kPlayerRunning)
        CallService(g_Services.playerResume);
    // Stored before the message goes out, so a script handler that asks for the pause state sees
    // the new one.
    g_PlayerPauseState = state;

    MessageData data;
    // Carries true for a pause and false for a resume.
    data.SetBool(state == kPlayerPaused);
    SendToAllActiveGameObjects(kApplicationPause, data);
}

// The preferences are written out even when the pause state didn't change, since SetPlayerPause
// gives no sign of having ignored the call.
void SetPlayerPaused(bool paused)
{
    SetPlayerPause(paused ? kPlayerPaused : kPlayerRunning);
    PlayerPrefs::Sync();
}

// Sets the state alone: no audio call, no hook, no message. RunFrame and InputTick return at once
// from then on, until something sets the state back to running.
void ForcePlayerPauseForShutdown()
{
    g_PlayerPauseState = kPlayerPaused;
}

// Both edges count as inside: at width 640, x = 640 is in and 640.5 is out. A NaN coordinate fails
// the comparisons and counts as outside.
bool IsMouseInsideScreen(float x, float y, int width, int height)
{
    return x >= 0.0f && x <= (float)width && y >= 0.0f && y <= (float)height;
}

void UpdateMouseInsideScreen()
{
    InputManager* input = GetInputManagerPtr();
    ScreenManager* screen = GetScreenManagerPtr();
    if (input == nullptr || screen == nullptr)
        return;
    screen->SetMouseInsideScreen(IsMouseInsideScreen(input->m_MousePosition[0], input->m_MousePosition[1],
                                                     screen->GetWidth(), screen->GetHeight()));
}

// Returns false only when a lost device made it skip the frame; a refused recursive call is logged
// and still answers true.
bool PlayerLoop()
{
    // The refused inner call leaves the flag alone, because the outer call is still running and
    // clears it itself.
    if (g_PlayerLoopActive)
    {
        LogMessage("PlayerLoop called recursively!", 0, "", 0, kLogModeError, 0, 0);
        return true;
    }
    g_PlayerLoopActive = true;

    // A lost device that does not come back skips the frame whole; one lost later in the frame
    // skips the steps that need it (the DeviceValid slots, RenderFrame's drawing).
    if (IsGfxDeviceCreated())
    {
        GfxDevice& device = GetGfxDevice();
        if (!device.IsValidState() && !device.HandleInvalidState())
        {
            LogMessage("Skipped frame because GfxDevice is in invalid state (device lost)", 0, "", 0, kLogModeLog, 0,
                       0);
            // This exit bypasses the reset at the end; with the flag left set, each later frame
            // would be refused as recursive.
            g_PlayerLoopActive = false;
            return false;
        }
    }

    WalkGroup<SlotGroup::FrameStart>();
    bool firstFixedStep = true;
    // The manager is fetched again on each turn, so a fixed step that removes or replaces it
    // leaves no stale pointer in use. With two steps due the order is BeforeFixed, Fixed, Fixed;
    // with none due, neither group runs.
    for (TimeManager* time = GetTimeManagerPtr(); time != nullptr && time->IsFixedStepDue(); time = GetTimeManagerPtr())
    {
        if (firstFixedStep)
        {
            WalkGroup<SlotGroup::BeforeFixed>();
            firstFixedStep = false;
        }
        WalkGroup<SlotGroup::Fixed>();
    }
    WalkGroup<SlotGroup::Update>();
    // Without a device only the drawing is left out; the FrameEnd group still runs, and its slots'
    // conditions decide which steps need a device.
    if (IsGfxDeviceCreated())
        RenderFrame();
    WalkGroup<SlotGroup::FrameEnd>();

    g_PlayerLoopActive = false;
    return true;
}

void ReleaseMemoryUnderPressure()
{
    if (g_Services.releaseUnusedRenderTextures != nullptr)
        g_Services.releaseUnusedRenderTextures(0);
    CallService(g_Services.flushTextLayouts);
}

void RenderFrame()
{
    GfxDevice& device = GetGfxDevice();
    // A device that says it recovered and is still not valid is asked again, a bounded number of
    // times: the frame goes on without drawing rather than wait on it.
    for (int recoveries = 0;; ++recoveries)
    {
        // Tested on each turn because a recovery may have left the device outside a frame;
        // beginning one that is already open is avoided.
        if (!device.IsInsideFrame())
            device.BeginFrame();
        if (device.IsValidState())
            break;
        // The counter test comes first, so the device isn't asked again once the limit is reached.
        // With a limit of 2, validity is checked up to three times and recovery asked for twice.
        if (recoveries == kRenderFrameRecoveries || !device.HandleInvalidState())
        {
            LogMessage("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 0, "", 0,
                       kLogModeLog, 0, 0);
            // Skips the Render group only; PlayerLoop carries on with the FrameEnd group.
            return;
        }
    }
    WalkGroup<SlotGroup::Render>();
}

void RunAfterFrameSteps()
{
    WalkGroup<SlotGroup::AfterFrame>();
}

void PresentFrame()
{
    GetGfxDevice().PresentFrame();
}

void RunFrame()
{
    if (!PlayerIsRunning())
        return;
    // The result is ignored on purpose of the check below: a quit request is honoured even after a
    // skipped frame.
    PlayerLoop();
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr && input->GetShouldQuit())
    {
        // Cleanup must finish before the runtime's static cleanup, and both before exit, which
        // runs the static destructors and doesn't return. A paused player never gets this far, so
        // its quit request waits until frames run again.
        PlayerCleanup();
        CallService(g_Services.runtimeStaticCleanup);
        std::exit(0);
    }
}

void InputTick()
{
    if (!PlayerIsRunning())
        return;
    WalkGroup<SlotGroup::Tick>();
}

void ApplicationQuitStep()
{
    // Without player settings the whole step is skipped, the networking shutdown included.
    if (TryGetPlayerSettings() == nullptr)
        return;
    if (InputManager* input = GetInputManagerPtr())
        input->QuitApplication();
    MessageData data;
    // Scripts hear of the quit before video, networking and preloading are stopped, so their
    // handlers can still use them.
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
    // The hook receives the rate as given, so -1 or 120 reaches it unclamped.
    if (g_Services.setDisplayLinkFrameRate != nullptr)
        g_Services.setDisplayLinkFrameRate(rate);
}

// Limits the rate to 1 to 60, with 30 for anything below 1: -1 and 0 give 30, 45 stays 45, 120
// gives 60.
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
    // Setting the value it already has does nothing, so it doesn't resume a paused player either.
    if (settings == nullptr || settings->runInBackground == value)
        return;
    settings->runInBackground = value;
    // Turning the setting on resumes a paused player at once, with the usual notifications;
    // turning it off leaves the pause state as it is.
    if (value)
        SetPlayerPause(kPlayerRunning);
}
