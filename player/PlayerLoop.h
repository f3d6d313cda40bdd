#pragma once

#include <vector>

#include "foundation/EngineString.h"

class EngineMessage;
struct MessageData;
class WWW;

// The engine's frame: one PlayerLoop call advances time, runs the fixed steps the elapsed time
// asks for, the scripts' per-frame passes, the per-frame subsystems, renders and presents, and
// does the end-of-frame bookkeeping. Also the player's pause state, the quit step, the target
// frame rate, and the services the player calls in code above it. Main thread.
//
// The frame is one ordered table of named slots (QUARN_PLAYER_LOOP_SLOTS below, read top to
// bottom). Each slot holds at most one step and names its owner; the player fills its own slots,
// and every other owner (render, the textures, text, the GUI, scripting, physics, 2D physics,
// animation, navigation, particles, the shell, the shell's test tooling) installs its steps into its slots when it starts
// and takes them out when it stops. An empty slot is skipped. The loop walks the table once per
// frame, group by group:
//   Tick        InputTick: the display-link tick's input, before the frame
//   FrameStart  the mouse's place, time, loading, input axes, the frame-start pass
//   BeforeFixed once, before the first of the frame's fixed steps (none when no step is due)
//   Fixed       once per fixed step the elapsed time asks for
//   Update      the scripts' updates and the per-frame subsystems
//   Render      RenderFrame: the cameras, the GUI's repaint, the shell's step over the drawn frame
//   FrameEnd    the end-of-frame pass, the present, the bookkeeping
//   AfterFrame  RunAfterFrameSteps: after the app shell's bookkeeping of a frame, paused or not; the
//               test tooling's (shell/testing/), which the shipped player does not link
// A slot's condition is checked when the loop reaches it:
//   Always, DeviceCreated (a graphics device exists), DeviceValid (a graphics device exists and
//   reports a valid state: the steps that write into its buffers), TimeScaleZero (the time scale
//   is (near) zero), MouseEvents (the build's scripts use the mouse events).
// The pause is checked in one place (RunFrame, InputTick). The device is checked at the frame's
// start (a lost device that does not come back skips the frame), by the DeviceValid slots, and
// by RenderFrame (which tries to bring it back and skips only the drawing when it cannot): a
// device may be lost at any step of a frame.
//
//   X(slot, group, condition, owner of the slot)
#define QUARN_PLAYER_LOOP_SLOTS(X) \
    X(MotionSensors, Tick, Always, shell)                     /* the accelerometer's sample */ \
    X(TouchInput, Tick, Always, shell)                        /* the touch table, then the controllers */ \
    X(MouseInsideScreen, FrameStart, Always, player)          /* the screen manager learns where the mouse is */ \
    X(Time, FrameStart, Always, player)                       /* the time manager's frame */ \
    X(WebRequests, FrameStart, Always, player)                /* requests move on; their callbacks run */ \
    X(StreamedLevels, FrameStart, Always, player)             /* container downloads count complete levels */ \
    X(PreloadIntegration, FrameStart, Always, player)         /* what the preload thread read joins */ \
    X(BecameInvisible, FrameStart, DeviceCreated, render)     /* "OnBecameInvisible" */ \
    X(ReleaseTemporaryRenderTextures, FrameStart, Always, textures) /* unused over 15 frames */ \
    X(TextLayoutPurge, FrameStart, Always, text)              /* layouts unused over five frames */ \
    X(InputAxes, FrameStart, Always, player)                  /* the input manager's axes */ \
    X(StartupFramePass, FrameStart, Always, player)           /* delayed calls of the frame start */ \
    X(PhysicsTimeScaleZero, FrameStart, TimeScaleZero, physics) \
    X(ApplicationMessages, FrameStart, Always, shell)         /* events raised by platform callbacks */ \
    X(PhysicsBeforeFixedSteps, BeforeFixed, Always, physics) \
    X(Physics2DBeforeFixedSteps, BeforeFixed, Always, physics2d) \
    X(FixedAudio, Fixed, Always, player)                      /* the audio module's fixed step */ \
    X(FixedUpdate, Fixed, Always, player)                     /* the scripts' "FixedUpdate" */ \
    X(AnimatorFixedEvaluate, Fixed, Always, animation)        /* first pass of the fixed-step animators */ \
    X(AnimationFixedStep, Fixed, Always, animation)           /* legacy animation */ \
    X(PhysicsFixedStep, Fixed, Always, physics)               /* one step of the 3D scene */ \
    X(Physics2DFixedStep, Fixed, Always, physics2d) \
    X(AnimatorFixedWrite, Fixed, Always, animation)           /* second pass of the fixed-step animators */ \
    X(FixedDelayedCalls, Fixed, Always, player)               /* delayed calls of the fixed rate */ \
    X(PhysicsAfterFixedSteps, Update, Always, physics)        /* interpolated transforms */ \
    X(Physics2DAfterFixedSteps, Update, Always, physics2d) \
    X(InputResetBeforeScripts, Update, Always, player)        /* the reset request as the scripts find it */ \
    X(GUIEvents, Update, Always, gui)                         /* queued input events to the OnGUI behaviours */ \
    X(MouseEvents, Update, MouseEvents, scripting)            /* the scripts' mouse events */ \
    X(Navigation, Update, Always, navigation)                 /* crowds and agents */ \
    X(Update, Update, Always, player)                         /* the scripts' "Update" */ \
    X(UpdateDelayedCalls, Update, Always, player)             /* delayed calls and coroutines after it */ \
    X(AnimatorFrameEvaluate, Update, Always, animation)       /* first pass of the frame animators */ \
    X(AnimationFrameStep, Update, Always, animation)          /* legacy animation */ \
    X(AnimatorFrameWrite, Update, Always, animation)          /* second pass of the frame animators */ \
    X(Networking, Update, Always, player)                     /* network manager, master server */ \
    X(ParticlesBeginUpdate, Update, Always, particles)        /* particle jobs start; they run meanwhile */ \
    X(LateUpdate, Update, Always, player)                     /* the scripts' "LateUpdate" */ \
    X(LateUpdateDelayedCalls, Update, Always, player)         /* delayed calls and coroutines after it */ \
    X(Audio, Update, Always, player)                          /* the audio module's frame */ \
    X(TimedParticles, Update, Always, particles)              /* the timed particle list */ \
    X(PhysicsRenderingFrame, Update, DeviceValid, physics)    /* cloth */ \
    X(ParticlesEndUpdate, Update, Always, particles)          /* particle jobs waited for and finished */ \
    X(UpdateRenderers, Update, Always, render)                /* queued scene registrations */ \
    X(SkinnedMeshes, Update, DeviceValid, render)             /* the visible skinned renderers skinned */ \
    X(SendMessageQueue, Update, Always, shell)                /* native-to-script messages */ \
    X(UpdateManager, Update, Always, player)                  /* the update manager's objects */ \
    X(VideoTextures, Update, DeviceValid, player)             /* playing video textures' next frame */ \
    X(ResetGrabTextures, Render, Always, player)              /* last frame's grabs forgotten */ \
    X(OffscreenCameras, Render, Always, render)               /* cameras into textures */ \
    X(Cameras, Render, Always, render)                        /* cameras onto the screen */ \
    X(GUIRepaint, Render, Always, gui)                        /* the immediate-mode GUI on top */ \
    X(FrameDrawn, Render, Always, shell)                      /* drawn, not presented: the statistics */ \
    X(EndOfFramePass, FrameEnd, Always, player)               /* delayed calls of the frame's end */ \
    X(Present, FrameEnd, DeviceCreated, player)               /* the device's frame ends; present */ \
    X(ClearFrameList, FrameEnd, Always, render)               /* the one-frame renderers go, once drawn */ \
    X(ScreenRequests, FrameEnd, Always, player)               /* a resolution or full-screen request */ \
    X(InputNewFrame, FrameEnd, Always, player)                /* key edges; a reset the scripts asked */ \
    X(MemoryFrameEnd, FrameEnd, Always, player)               /* the memory manager's frame end */ \
    X(CoroutineReleases, FrameEnd, Always, scripting)         /* released by the finalizer thread */ \
    X(PreferencesSync, FrameEnd, Always, player)              /* what the frame stored reaches disk */ \
    X(GameCenterQueue, FrameEnd, Always, shell)               /* one queued Game Center completion */ \
    X(ResetFrameStats, FrameEnd, DeviceCreated, player)       /* the device's frame counters */ \
    X(ParticleDigest, AfterFrame, Always, testing)            /* --particle-digest */ \
    X(ClothDigest, AfterFrame, Always, testing)               /* --cloth-digest */ \
    X(FrameStepList, AfterFrame, Always, testing)             /* --frame-steps */

enum class PlayerLoopSlot : unsigned char
{
#define QUARN_PLAYER_LOOP_SLOT_ENUM(slot, group, condition, owner) slot,
    QUARN_PLAYER_LOOP_SLOTS(QUARN_PLAYER_LOOP_SLOT_ENUM)
#undef QUARN_PLAYER_LOOP_SLOT_ENUM
    Count
};
constexpr int kPlayerLoopSlotCount = (int)PlayerLoopSlot::Count;

typedef void (*PlayerLoopStep)();
struct PlayerLoopStepEntry
{
    PlayerLoopStep step = nullptr;
    const char* owner = nullptr;  // the installer's name ("render", "shell", ...); null when empty
};

// The slot's name as the table writes it ("TouchInput"); "" for a value outside the table.
const char* GetPlayerLoopSlotName(PlayerLoopSlot slot);
// Who the table gives the slot to ("player", "render", ...); "" outside the table. Owners install
// into their own slots; tests may put any step anywhere.
const char* GetPlayerLoopSlotOwner(PlayerLoopSlot slot);
// Puts the step into the slot under the owner's name (a static string), replacing what was there.
// Null empties the slot. Outside frames.
void InstallPlayerLoopStep(PlayerLoopSlot slot, const char* owner, PlayerLoopStep step);
// Empties the slot when it holds that step; a step installed since stays.
void RemovePlayerLoopStep(PlayerLoopSlot slot, PlayerLoopStep step);
// What the slot holds (step and owner both null when empty).
PlayerLoopStepEntry GetPlayerLoopStep(PlayerLoopSlot slot);
// Runs the slot's step, if any, outside the loop's walk and without the slot's condition (a level
// change refreshes the renderers, a screenshot's extra passes draw the cameras and the GUI).
void RunPlayerLoopSlot(PlayerLoopSlot slot);
// Every slot back to the player's own steps, every other slot empty (tests).
void ResetPlayerLoopSteps();

// Services of code above the player library (the app shell, render, text, the GUI, the managed
// runtime), installed by their owners as they start. None of them is a step of the frame. A null
// entry is skipped: the frame and the start-up go on without it (a missing startRuntime fails the
// start like a runtime that would not start).
struct PlayerServices
{
    // ----- The shell
    // The display link's interval follows a new target frame rate at once.
    void (*setDisplayLinkFrameRate)(int framesPerSecond) = nullptr;
    // The platform's player-resume hook.
    void (*playerResume)() = nullptr;
    // Sends an engine message to every game object active in the hierarchy (the pause and quit
    // notifications).
    void (*sendMessageToAllActiveGameObjects)(const EngineMessage& message, MessageData& data) = nullptr;
    // Start-up: the main display's GL surface is built and bound (after the graphics device
    // exists); the motion sensors start; the touch state is reset.
    void (*onMainDisplayReady)() = nullptr;
    // Start-up: whether the engine's graphics start may run its device-free part (the classes'
    // start, the message table, the global managers) before the graphics device, while the host
    // still waits for the thread that loads the GL driver and makes the first context; the host
    // then says which device it makes from here, since the device's own line would come later.
    // False or unset: the whole graphics start follows the device.
    bool (*startGraphicsBeforeDevice)() = nullptr;
    // Once the graphics device exists, after a graphics start that ran before it: what the
    // classes' start leaves to the device (the built-in textures).
    void (*graphicsDeviceStarted)() = nullptr;
    void (*startMotionSensors)() = nullptr;
    void (*resetInputState)() = nullptr;
    // The one-time hardware statistics report: a request it sends goes into the slot, which the
    // player releases at shutdown.
    void (*hardwareStatsReport)(WWW** slot) = nullptr;
    // Shutdown: the touch state goes; the process's static clean-up, after PlayerCleanup and
    // before a quit's exit.
    void (*shutdownInputState)() = nullptr;
    void (*runtimeStaticCleanup)() = nullptr;

    // ----- The subsystems above the player
    // The temporary render textures unused for more than maxAge frames are destroyed (the
    // textures).
    void (*releaseUnusedRenderTextures)(int maxAge) = nullptr;
    // Every cached text layout dropped (text).
    void (*flushTextLayouts)() = nullptr;
    // Whether the GUI used the mouse in the last event; the fallback font after graphics start
    // (the built-in one). Both the immediate-mode GUI's.
    bool (*guiMouseUsed)() = nullptr;
    void (*setDefaultGUIFont)() = nullptr;

    // ----- The managed runtime
    // The scripting host builds on the player, so the player reaches the runtime only through
    // these (InstallPlayerScriptingServices in scripting/PlayerScriptingServices.h fills them; the
    // shell and the test hosts call it before the engine starts). Read on the main thread and by
    // the preload thread (the thread entries).
    // Starts the runtime over the assembly folders (the first is its root) with the configuration
    // folder; false when it would not start. StartEngine fails without it.
    bool (*startRuntime)(const std::vector<EngineString>& assemblyFolders, const EngineString& configFolder) = nullptr;
    // Ends the runtime at shutdown.
    void (*stopRuntime)() = nullptr;
    // The host's part once the runtime has started, before the engine's start (StartEngine): a
    // headless start's GL driver loads beside the engine's start from then on.
    void (*runtimeStarted)() = nullptr;
    // Runs the runtime's own first uses ahead (WarmClassLibraryFirstUses in scripting/MonoManager.h);
    // StartEngine calls it before the graphics device, where a headless start waits for the GL
    // driver to finish loading.
    void (*warmRuntime)() = nullptr;
    // The current domain (null before the runtime starts), and attaching the calling thread to it
    // for the thread's whole life, then detaching it when the thread ends. The preload thread uses
    // them: loading may build managed objects.
    void* (*getDomain)() = nullptr;
    void (*attachThread)(void* domain) = nullptr;
    void (*detachThread)() = nullptr;
    // True when an assembly of the script set that is in the bundle did not load (it was named
    // when it failed); start-up then ends.
    bool (*scriptAssembliesFailed)() = nullptr;
    // The bytes the managed heap's objects take (with `collectFirst` after a full collection, which
    // the call runs: the live objects'; without it as the heap stands, uncollected garbage
    // included) and the bytes the collector holds from the system.
    long long (*managedHeapUsedBytes)(bool collectFirst) = nullptr;
    long long (*managedHeapSizeBytes)() = nullptr;
};
PlayerServices& GetPlayerServices();

// Makes the time manager (slot 7) the object model's clock (the delayed calls read it).
void InstallPlayerTimeSource();

// ----- Pause states
enum PlayerPauseStates
{
    kPlayerRunning = 0,
    kPlayerPausedWithoutNotification = 1,
    kPlayerPaused = 2,
};
int GetPlayerPause();
// Nothing when the state is unchanged, when 1 is asked while paused (2), or before the build
// settings exist. Otherwise pauses or resumes audio, makes the next frame advance time by the
// nominal step, and for 0 and 2 stores the state and sends "OnApplicationPause" (true for 2,
// false for 0) to every active game object; 1 is stored without a message.
void SetPlayerPause(int state);
// SetPlayerPause with 2 or 0, then the preferences are written to storage.
void SetPlayerPaused(bool paused);
// For the shutdown only: the state is set to 2 without any of SetPlayerPause's effects.
void ForcePlayerPauseForShutdown();

// ----- Frames
// One frame: the table's groups from FrameStart to FrameEnd. False when the graphics device is
// lost and does not come back: the frame is skipped (it logs "Skipped frame because GfxDevice is
// in invalid state (device lost)"; time does not advance). True otherwise, also for a recursive
// call, which only logs "PlayerLoop called recursively!".
bool PlayerLoop();
// Nothing while paused; otherwise PlayerLoop, then, when a script asked to quit, the full
// clean-up and the end of the process with status 0.
void RunFrame();
// Nothing while paused; otherwise the Tick group (the motion sampling, the touch-table step).
void InputTick();
// The Render group, after beginning the device's frame when it is not inside one. A device in an
// invalid state is asked to recover, and the frame is begun again after it did; when it does
// not (or has not after kRenderFrameRecoveries recoveries), this logs "Skipped rendering frame
// because GfxDevice is in invalid state (device lost)" and draws nothing. Needs a device.
void RenderFrame();
constexpr int kRenderFrameRecoveries = 8;
// The AfterFrame group (the app shell calls it after each of its frames).
void RunAfterFrameSteps();
void PresentFrame();
// Gives back what the engine can rebuild when memory runs short: every unused temporary render
// texture and every cached text layout. Nothing on this platform calls it: the shell's memory
// warning only prints.
void ReleaseMemoryUnderPressure();
// Scripts receive "OnApplicationQuit"; the quit always goes on, whatever they do. Nothing before
// the player settings exist.
void ApplicationQuitStep();
// True when 0 <= x <= width and 0 <= y <= height (inclusive).
bool IsMouseInsideScreen(float x, float y, int width, int height);
// The input manager's mouse position against the screen manager's size, given to the screen
// manager's mouse-inside setter (the MouseInsideScreen step); nothing without either manager.
void UpdateMouseInsideScreen();

// ----- Target frame rate and background running
int GetTargetFrameRate();
// Stores the rate and changes the display link's interval at once.
void SetTargetFrameRate(int rate);
// The rate used at start: 30 for a target below 1, 60 above 60, else the target.
int GetClampedTargetFrameRate();
// The player setting; false before the player settings exist.
bool GetRunInBackground();
// Unchanged: nothing. Otherwise stores it; true resumes the player.
void SetRunInBackground(bool value);
