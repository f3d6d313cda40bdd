/*
 * The first call with the option on walks the slots by number and prints those holding a step; a
 * process-wide flag makes later calls return early.
 */
#include "shell/testing/FrameStepList.h"

#include <cstdio>

#include "platform/app/HostApplication.h"
#include "player/PlayerLoop.h"

namespace
{
bool g_Listed = false;
}  // namespace

void FrameStepListAfterFrame()
{
    HostApplication* app = HostApplication::Shared();
    if (g_Listed || app == nullptr || !app->GetOptions().frameSteps)
        return;
    g_Listed = true;
    for (int i = 0; i < kPlayerLoopSlotCount; ++i)
    {
        const PlayerLoopStepEntry entry = GetPlayerLoopStep((PlayerLoopSlot)i);
        // Empty slots print nothing; a null owner becomes "?".
        if (entry.step != nullptr)
            std::printf("frame step %s %s\n", GetPlayerLoopSlotName((PlayerLoopSlot)i),
                        entry.owner != nullptr ? entry.owner : "?");
    }
    std::fflush(stdout);
}
