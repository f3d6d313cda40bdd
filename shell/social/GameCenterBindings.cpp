// The natives of GameCenterPlatform and GcLeaderboard: each forwards to the game-service glue
// (GameCenterSocialPlatform.h). Null strings arrive as empty texts. Registered through the
// engine's module table (the social entry), after the engine's own internal calls.
#include "foundation/ModuleTable.h"
#include "shell/social/GameCenterSocialPlatform.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingRecords.h"

namespace
{
// The GcLeaderboard's native field: the address of its request record.
NativeLeaderboard** RecordSlot(ScriptingObjectPtr self)
{
    // The field holds a native pointer as plain data. Its address is returned, not its value, so
    // that callers can both read and replace the record.
    return static_cast<NativeLeaderboard**>(GetScriptingFieldAddress(self, "m_InternalLeaderboard"));
}

// A new request replaces (and frees) an earlier one of the same leaderboard.
void StoreRecord(ScriptingObjectPtr self, NativeLeaderboard* record)
{
    NativeLeaderboard** slot = RecordSlot(self);
    // Deleting null does nothing, so a first request needs no check. A load still running for the
    // old record holds its own shared references to the board and the handle, so it can finish
    // after this.
    delete *slot;
    *slot = record;
}

void GameCenterPlatform_Internal_Authenticate()
{
    GetGameCenterSocialPlatform().Authenticate();
}

bool GameCenterPlatform_Internal_Authenticated()
{
    return GetGameCenterSocialPlatform().IsAuthenticated();
}

ScriptingStringPtr GameCenterPlatform_Internal_UserName()
{
    return CreateScriptingStringFromEngineString(GetGameCenterSocialPlatform().GetUserName());
}

ScriptingStringPtr GameCenterPlatform_Internal_UserID()
{
    return CreateScriptingStringFromEngineString(GetGameCenterSocialPlatform().GetUserID());
}

bool GameCenterPlatform_Internal_Underage()
{
    return GetGameCenterSocialPlatform().IsUnderage();
}

ScriptingObjectPtr GameCenterPlatform_Internal_UserImage()
{
    // This getter can change state: when no usable image is stored, the platform makes a
    // placeholder and keeps it as the current image.
    return GetGameCenterSocialPlatform().GetUserImage();
}

void GameCenterPlatform_Internal_LoadFriends()
{
    GetGameCenterSocialPlatform().LoadFriends();
}

void GameCenterPlatform_Internal_LoadAchievementDescriptions()
{
    // Called for its effect: the first call builds the platform object, which turns on
    // worker-thread completions and makes the queue drain wait for the service. Without it, a
    // first request would start before either is in place. The other natives that discard this
    // result do so for the same reason.
    GetGameCenterSocialPlatform();
    GameCenterLoadAchievementDescriptions();
}

void GameCenterPlatform_Internal_LoadAchievements()
{
    GetGameCenterSocialPlatform();
    GameCenterLoadAchievements();
}

void GameCenterPlatform_Internal_ReportProgress(ScriptingStringPtr id, double progress)
{
    GetGameCenterSocialPlatform();
    // The progress is compared with a cached value before it is sent, so a repeated value can be
    // answered without a new report.
    GameCenterReportProgress(ScriptingStringToUTF8(id), progress);
}

void GameCenterPlatform_Internal_ReportScore(int64_t score, ScriptingStringPtr category)
{
    GetGameCenterSocialPlatform();
    GameCenterReportScore(score, ScriptingStringToUTF8(category));
}

void GameCenterPlatform_Internal_LoadScores(ScriptingStringPtr category)
{
    GetGameCenterSocialPlatform();
    // The script names just a category here; range and time scope are fixed inside
    // GameCenterLoadScores, and the scores come back as one array, not on a leaderboard object.
    GameCenterLoadScores(ScriptingStringToUTF8(category));
}

void GameCenterPlatform_Internal_ShowAchievementsUI()
{
    GameCenterShowAchievementsUI();
}

void GameCenterPlatform_Internal_ShowLeaderboardUI()
{
    GameCenterShowLeaderboardUI();
}

void GameCenterPlatform_Internal_LoadUsers(ScriptingArrayPtr userIDs)
{
    GetGameCenterSocialPlatform();
    GameCenterLoadUsers(userIDs);
}

void GameCenterPlatform_Internal_ResetAllAchievements()
{
    GetGameCenterSocialPlatform();
    GameCenterResetAllAchievements();
}

void GameCenterPlatform_Internal_ShowDefaultAchievementBanner(bool value)
{
    // This stores a flag and contacts no service; the flag is read when an achievement missing
    // from the cache is first reported.
    GameCenterSetShowDefaultAchievementBanner(value);
}

void GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(ScriptingStringPtr category, int timeScope)
{
    GameCenterShowSpecificLeaderboardUI(ScriptingStringToUTF8(category), timeScope);
}

void GcLeaderboard_Internal_LoadScores(ScriptingObjectPtr self, ScriptingStringPtr category, int from, int count,
                                       int userScope, int timeScope)
{
    GetGameCenterSocialPlatform();
    // The new record is stored before its load starts, so Loading asks about the new request from
    // then on and no longer about the one it replaced.
    NativeLeaderboard* record = NativeLeaderboard::Create(self);
    StoreRecord(self, record);
    record->LoadScores(ScriptingStringToUTF8(category), from, count, userScope, timeScope);
}

void GcLeaderboard_Internal_LoadScoresWithUsers(ScriptingObjectPtr self, ScriptingStringPtr category, int timeScope,
                                                ScriptingArrayPtr userIDs)
{
    GetGameCenterSocialPlatform();
    NativeLeaderboard* record = NativeLeaderboard::CreateWithPlayerIDs(self, userIDs);
    StoreRecord(self, record);
    // This variant takes no range from the script: it asks for 10 scores starting at 1, with
    // player scope 0. The user IDs need no argument here because they were bound to the board when
    // the record was created.
    record->LoadScores(ScriptingStringToUTF8(category), 1, 10, 0, timeScope);
}

bool GcLeaderboard_Loading(ScriptingObjectPtr self)
{
    NativeLeaderboard* record = *RecordSlot(self);
    // A null slot, which is what Dispose leaves behind, counts as not loading.
    return record != nullptr && record->IsLoading();
}

void GcLeaderboard_Dispose(ScriptingObjectPtr self)
{
    // Frees the record and leaves null in the field, so a second Dispose deletes nothing and
    // Loading then answers false.
    StoreRecord(self, nullptr);
}
}  // namespace

// Pairs the full name of each managed method (namespace, class, two colons, method) with its
// native function. A method renamed or given other parameters in the scripts needs the same change
// in the text or the function here.
void RegisterGameCenterBindings()
{
    RegisterInternalCall("QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate", &GameCenterPlatform_Internal_Authenticate);
    RegisterInternalCall("QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated", &GameCenterPlatform_Internal_Authenticated);
    RegisterInternalCall("QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName", &GameCenterPlatform_Internal_UserName);
    RegisterInternalCall("QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID", &GameCenterPlatform_Internal_UserID);
    RegisterInternalCall("QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Underage", &GameCenterPlatform_Internal_Underage);
    RegisterInternalCall("QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserImage", &GameCenterPlatform_Internal_UserImage);
    RegisterInternalCall("QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadFriends", &GameCenterPlatform_Internal_LoadFriends);
    RegisterInternalCall("QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievementDescriptions", &GameCenterPlatform_Internal_LoadAchievementDescriptions);
    RegisterInternalCall("QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievements", &GameCenterPlatform_Internal_LoadAchievements);
    RegisterInternalCall("QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportProgress", &GameCenterPlatform_Internal_ReportProgress);
    RegisterInternalCall("QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportScore", &GameCenterPlatform_Internal_ReportScore);
    RegisterInternalCall("QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadScores", &GameCenterPlatform_Internal_LoadScores);
    RegisterInternalCall("QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowAchievementsUI", &GameCenterPlatform_Internal_ShowAchievementsUI);
    RegisterInternalCall("QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowLeaderboardUI", &GameCenterPlatform_Internal_ShowLeaderboardUI);
    RegisterInternalCall("QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadUsers", &GameCenterPlatform_Internal_LoadUsers);
    RegisterInternalCall("QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ResetAllAchievements", &GameCenterPlatform_Internal_ResetAllAchievements);
    RegisterInternalCall("QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowDefaultAchievementBanner", &GameCenterPlatform_Internal_ShowDefaultAchievementBanner);
    RegisterInternalCall("QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowSpecificLeaderboardUI", &GameCenterPlatform_Internal_ShowSpecificLeaderboardUI);
    RegisterInternalCall("QuarnEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores", &GcLeaderboard_Internal_LoadScores);
    RegisterInternalCall("QuarnEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScoresWithUsers", &GcLeaderboard_Internal_LoadScoresWithUsers);
    // The texts for Loading and Dispose carry no Internal_ prefix, unlike the others, so the
    // prefix cannot be assumed when adding or searching for a binding.
    RegisterInternalCall("QuarnEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading", &GcLeaderboard_Loading);
    RegisterInternalCall("QuarnEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose", &GcLeaderboard_Dispose);
}

namespace
{
void RegisterSocialModule()
{
    // The first callback slot stays null; the bindings are the one thing this module supplies.
    RegisterModuleCallbacks(ModuleCallbacks{nullptr, &RegisterGameCenterBindings});
}

// Runs during static initialization, so the module enters the table without a call from elsewhere.
// The lambda returns 1 merely to give the constant an initializer.
const int s_SocialModuleInstalled = [] {
    InstallModuleRegistration(kModuleSocial, &RegisterSocialModule);
    return 1;
}();
}  // namespace
