#pragma once

class EngineMessage;
struct MessageData;

// The engine's frame: one PlayerLoop call advances time, runs the fixed steps the elapsed time
// asks for, the scripts' per-frame passes, the per-frame subsystems, renders and presents, and
// does the end-of-frame bookkeeping. Also the player's pause state, the quit step, the target
// frame rate and the table of hooks through which optional modules join the frame. Main thread.

// The optional modules' entries into the frame, all null until a module's initialisation installs
// its own. The loop skips a null entry. Process-wide; written during module start-up, outside
// frames.
struct PlayerLoopHooks
{
    void (*AnimatorFixedWrite)() = nullptr;      // second pass of the fixed-step animators
    void (*AnimatorFrameWrite)() = nullptr;      // second pass of the frame animators
    void (*AnimatorFrameEvaluate)() = nullptr;   // first pass of the frame animators
    void (*AnimatorFixedEvaluate)() = nullptr;   // first pass of the fixed-step animators
    void (*PhysicsFixedSimulate)() = nullptr;    // one fixed step of the 3D scene
    void (*PhysicsAfterFixedSteps)() = nullptr;  // after the fixed steps of a frame
    void (*PhysicsTimeScaleZero)() = nullptr;    // when the time scale is (near) zero
    void (*PhysicsRenderingFrame)() = nullptr;   // once per rendering frame, after the late update
    void (*PhysicsBeforeFixedSteps)() = nullptr; // before the first fixed step of a frame
    void (*Physics2DAfterFixedSteps)() = nullptr;
    void (*Physics2DFixedSimulate)() = nullptr;
    void (*Physics2DBeforeFixedSteps)() = nullptr;
    void (*NavigationUpdate)() = nullptr;        // the crowd and agent update of the frame
    void (*AnimationUpdate)() = nullptr;         // legacy animation: every fixed step and once a frame
    void (*ParticlesBeginUpdateAll)() = nullptr; // particle jobs of the frame start (before LateUpdate)
    void (*UpdateTimedParticleList)() = nullptr;
    void (*ParticlesEndUpdateAll)() = nullptr;   // the particle jobs are waited for and finished
    void (*TextLayoutPurge)() = nullptr;         // the text layout cache's purge, once a frame
    void (*TextLayoutFlush)() = nullptr;         // every cached text layout dropped
};
PlayerLoopHooks& GetPlayerLoopHooks();

// Services of code above the player library (the app shell) or not yet in the tree, installed by
// their owners before the engine starts. A null entry is skipped: the frame and the start-up go
// on without it.
class WWW;

struct PlayerPlatformHooks
{
    // ----- The frame
    // The application events raised by platform callbacks, delivered to scripts (frame start).
    void (*deliverPendingApplicationMessages)() = nullptr;
    // The queued native-to-script messages (after the late update).
    void (*processSendMessageQueue)() = nullptr;
    // One queued Game Center completion (end of the frame).
    void (*drainGameCenterCallbackQueue)() = nullptr;
    // Motion sampling and the touch-table step of one display-link tick (InputTick).
    void (*sampleMotionSensors)() = nullptr;
    void (*inputFrameStep)() = nullptr;
    // The display link's interval follows a new target frame rate at once.
    void (*setDisplayLinkFrameRate)(int framesPerSecond) = nullptr;
    // The frame is drawn (the cameras, then the immediate-mode GUI's repaint) and not yet
    // presented: the shell's frame statistics read the frame's counters here and draw their
    // overlay over the picture.
    void (*frameDrawn)() = nullptr;
    // The platform's player-resume hook.
    void (*playerResume)() = nullptr;
    // Sends an engine message to every game object active in the hierarchy (the pause and quit
    // notifications).
    void (*sendMessageToAllActiveGameObjects)(const EngineMessage& message, MessageData& data) = nullptr;

    // ----- Start-up and shutdown
    // The main display's GL surface is built and bound (after the graphics device exists).
    void (*onMainDisplayReady)() = nullptr;
    void (*startMotionSensors)() = nullptr;
    // The one-time hardware statistics report: a request it sends goes into the slot, which the
    // player releases at shutdown.
    void (*hardwareStatsReport)(WWW** slot) = nullptr;
    void (*resetInputState)() = nullptr;
    void (*shutdownInputState)() = nullptr;
    // The process's static clean-up, after PlayerCleanup and before a quit's exit.
    void (*runtimeStaticCleanup)() = nullptr;
};
PlayerPlatformHooks& GetPlayerPlatformHooks();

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
// One frame. False when the graphics device is lost and does not come back (the frame is
// skipped, time does not advance); true otherwise, also for a recursive call, which only logs
// "PlayerLoop called recursively!".
bool PlayerLoop();
// Nothing while paused; otherwise PlayerLoop, then, when a script asked to quit, the full
// clean-up and the end of the process with status 0.
void RunFrame();
// Nothing while paused; otherwise the motion sampling and the touch-table step.
void InputTick();
// Begins the device's frame when needed, recovers a lost device (else logs "Skipped rendering
// frame because GfxDevice is in invalid state (device lost)" and renders nothing), renders.
void RenderFrame();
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
