#pragma once

// What the shell's test tooling adds to a player (shell/testing/: the digests, the frame
// output, the job schedulers of --job-workers, the frame-step list). The tooling library is linked
// into the test, showcase and game players and registers itself when its program starts; the
// shipped player links none of it and leaves this unset. Its after-frame steps go into the player
// loop's AfterFrame slots (player/PlayerLoop.h). Main thread.
struct ShellTestTooling
{
    // After the engine started (its after-frame steps and schedulers are installed here), and
    // before the engine shuts down.
    void (*afterEngineStart)() = nullptr;
    void (*beforeShutdown)() = nullptr;
    // A presented frame: true when the tooling wants its pixels; then, the framebuffer of
    // width x height pixels bound that holds the frame as presented.
    bool (*wantsPresentedFrames)() = nullptr;
    void (*presentedFrame)(int width, int height) = nullptr;
};
// Null (the default, and in the shipped player) means no tooling. The record must outlive its use.
void SetShellTestTooling(const ShellTestTooling* tooling);
const ShellTestTooling* GetShellTestTooling();
