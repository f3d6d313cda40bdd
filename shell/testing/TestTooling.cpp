// The shell's test tooling joins a player that links this library: its record reaches the shell
// when the program starts, and at the engine's start its after-frame steps go into the player
// loop's AfterFrame slots.

#include "shell/Classes/ShellTestTooling.h"
#include "shell/testing/ClothDigest.h"
#include "shell/testing/FrameStepList.h"
#include "shell/testing/FramesOut.h"
#include "shell/testing/ParticleDigest.h"
#include "player/PlayerLoop.h"

namespace
{
void AfterEngineStart()
{
    StartParticleTestTooling();
    InstallPlayerLoopStep(PlayerLoopSlot::ParticleDigest, "testing", &ParticleDigestAfterFrame);
    InstallPlayerLoopStep(PlayerLoopSlot::ClothDigest, "testing", &ClothDigestAfterFrame);
    InstallPlayerLoopStep(PlayerLoopSlot::FrameStepList, "testing", &FrameStepListAfterFrame);
}

void BeforeShutdown()
{
    RemovePlayerLoopStep(PlayerLoopSlot::ParticleDigest, &ParticleDigestAfterFrame);
    RemovePlayerLoopStep(PlayerLoopSlot::ClothDigest, &ClothDigestAfterFrame);
    RemovePlayerLoopStep(PlayerLoopSlot::FrameStepList, &FrameStepListAfterFrame);
    StopParticleTestTooling();
}

ShellTestTooling MakeTooling()
{
    ShellTestTooling tooling;
    tooling.afterEngineStart = &AfterEngineStart;
    tooling.beforeShutdown = &BeforeShutdown;
    tooling.wantsPresentedFrames = &FramesOutWanted;
    tooling.presentedFrame = &WriteFrameIfDue;
    return tooling;
}

const ShellTestTooling g_Tooling = MakeTooling();
const bool s_ToolingRegistered = (SetShellTestTooling(&g_Tooling), true);
}  // namespace
