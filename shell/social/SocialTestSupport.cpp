// The managed test host's natives around the game-service platform: the host service's state (its
// switch, system version, sign-in, players, scores, failures, worker) and the frame's queue drain.
#include "shell/social/SocialTestSupport.h"

#include "platform/app/HostDevice.h"
#include "platform/app/HostGameKit.h"
#include "platform/host/image/HostImage.h"
#include "shell/social/GameCenterSocialPlatform.h"
#include "player/PlayerLoop.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"

namespace
{
// Returns an owned copy, so the result outlives the converted temporary. The copy goes through a C
// string and ends at the first zero byte.
std::string Text(ScriptingStringPtr s)
{
    return ScriptingStringToUTF8(s).c_str();
}

std::shared_ptr<HostImage> Image(ScriptingArrayPtr png)
{
    // Null and empty arrays both mean "no photo". The test has to come first, because an empty
    // array has no element 0 to take the address of.
    if (png == nullptr || GetScriptingArraySize(png) == 0)
        return nullptr;
    return HostImage::ImageWithData(static_cast<const uint8_t*>(GetScriptingArrayElementAddress(png, 0, 1)),
                                    GetScriptingArraySize(png));
}

// A fresh service: present, on the given system version, signing in as the given player.
void SocialNative_Reset(bool serviceExists, ScriptingStringPtr systemVersion, bool signInSucceeds, ScriptingStringPtr alias,
                        ScriptingStringPtr playerID)
{
    HostGameKit& kit = HostGameKit::Shared();
    // A hold left by an earlier HoldService(true) ends here, before either reset runs.
    kit.SetWorkerHeld(false);
    // The platform is forgotten here and made again on its next use, so that use has to come after
    // the class switch, system version and sign-in outcome below are set. Using it between these
    // lines would build it from half-set facts.
    ResetGameCenterSocialPlatformForTesting();
    kit.ResetForTesting();
    kit.SetLocalPlayerClassExists(serviceExists);
    HostDevice::Current().Facts().systemVersion = Text(systemVersion);
    HostLocalPlayer::LocalPlayer().SetOutcomeForTesting(
        signInSucceeds ? HostSignInOutcome::kAuthenticated : HostSignInOutcome::kFailed, Text(alias), Text(playerID));
}

void SocialNative_AddPlayer(ScriptingStringPtr alias, ScriptingStringPtr playerID, bool isFriend, ScriptingArrayPtr photo)
{
    HostGameKitPlayer player;
    player.alias = Text(alias);
    player.playerID = Text(playerID);
    player.isFriend = isFriend;
    player.photo = Image(photo);
    HostGameKit::Shared().AddPlayer(player);
}

void SocialNative_SetLocalPhoto(ScriptingArrayPtr photo)
{
    HostGameKit::Shared().SetLocalPhoto(Image(photo));
}

void SocialNative_AddScore(ScriptingStringPtr category, ScriptingStringPtr playerID, int64_t value)
{
    HostGameKit::Shared().AddScore(Text(category), Text(playerID), value);
}

void SocialNative_SetFailing(int request, bool fails)
{
    // The integer is cast straight to the enum, so the managed side's numbers have to match the
    // values of HostGameKitRequest.
    HostGameKit::Shared().SetFailing((HostGameKitRequest)request, fails);
}

void SocialNative_HoldService(bool held)
{
    HostGameKit::Shared().SetWorkerHeld(held);
}

// One frame's end as the player loop runs it: the service's completions so far, then the drain.
void SocialNative_EndFrame()
{
    // The wait comes first so that work the service has already accepted can reach this frame's
    // drain. The drain delivers at most one answer, so a test with three queued answers needs
    // three EndFrame calls to see them all.
    HostGameKit::Shared().WaitUntilIdle();
    RunPlayerLoopSlot(PlayerLoopSlot::GameCenterQueue);
}

int SocialNative_QueuedAnswers()
{
    // Waits so that the count does not race the worker. No player loop slot runs here, so asking
    // for the count delivers nothing.
    HostGameKit::Shared().WaitUntilIdle();
    return (int)GameCenterCallbackQueueSizeForTesting();
}

ScriptingStringPtr SocialNative_LeaderboardFile()
{
    return ScriptingStringFromUTF8(HostScore::LeaderboardFilePath().c_str());
}
}  // namespace

void RegisterSocialTestBindings()
{
    // Each string names a managed method, so renaming or re-signing one side means changing the
    // other with it.
    RegisterInternalCall("QuarnEngine.Tests.SocialNative::Reset", &SocialNative_Reset);
    RegisterInternalCall("QuarnEngine.Tests.SocialNative::AddPlayer", &SocialNative_AddPlayer);
    RegisterInternalCall("QuarnEngine.Tests.SocialNative::SetLocalPhoto", &SocialNative_SetLocalPhoto);
    RegisterInternalCall("QuarnEngine.Tests.SocialNative::AddScore", &SocialNative_AddScore);
    RegisterInternalCall("QuarnEngine.Tests.SocialNative::SetFailing", &SocialNative_SetFailing);
    RegisterInternalCall("QuarnEngine.Tests.SocialNative::HoldService", &SocialNative_HoldService);
    RegisterInternalCall("QuarnEngine.Tests.SocialNative::EndFrame", &SocialNative_EndFrame);
    RegisterInternalCall("QuarnEngine.Tests.SocialNative::QueuedAnswers", &SocialNative_QueuedAnswers);
    RegisterInternalCall("QuarnEngine.Tests.SocialNative::LeaderboardFile", &SocialNative_LeaderboardFile);
    // EndFrame reaches the drain only through this slot; without the installed step, queued
    // answers would stay undelivered.
    InstallPlayerLoopStep(PlayerLoopSlot::GameCenterQueue, "shell", &DrainGameCenterCallbackQueue);
}
