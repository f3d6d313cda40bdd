#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/EngineString.h"
#include "scripting/ScriptingTypes.h"

class HostImage;
class HostLeaderboard;
class Texture2D;

// The native side of the managed game-service platform (GameCenterPlatform and GcLeaderboard):
// requests go to the host's game services (platform/app/HostGameKit.h); results go back to
// GameCenterPlatform's static entry points by name.
//
// The service completes its requests on a worker thread. Completions make textures, register
// objects and run managed code, none of which may happen off the main thread, so each completion
// is first posted to the main thread; "at once" answers then run on the main thread before the
// next frame. The final triggers go through the callback queue, which the player loop drains one
// entry per frame (DrainGameCenterCallbackQueue).
class GameCenterSocialPlatform
{
public:
    bool IsAvailable() const { return m_Available; }

    void Authenticate();
    bool IsAuthenticated() const;
    EngineString GetUserName() const;
    EngineString GetUserID() const;
    bool IsUnderage() const;
    // The local player's image when signed in and present; otherwise a new placeholder, which is
    // kept. Its managed object.
    ScriptingObjectPtr GetUserImage();
    void LoadFriends();

private:
    friend GameCenterSocialPlatform& GetGameCenterSocialPlatform();
    friend void ResetGameCenterSocialPlatformForTesting();
    GameCenterSocialPlatform();
    void SetLocalUserImage(Texture2D* texture);

    bool m_Available = false;
    // The instance ID of the local player's image (0: none).
    int32_t m_LocalUserImage = 0;
};

GameCenterSocialPlatform& GetGameCenterSocialPlatform();

void GameCenterLoadUsers(ScriptingArrayPtr userIDs);
void GameCenterLoadAchievementDescriptions();
void GameCenterLoadAchievements();
void GameCenterReportProgress(const EngineString& identifier, double percent);
void GameCenterResetAllAchievements();
void GameCenterSetShowDefaultAchievementBanner(bool value);
void GameCenterReportScore(int64_t value, const EngineString& category);
void GameCenterLoadScores(const EngineString& category);
void GameCenterShowAchievementsUI();
void GameCenterShowLeaderboardUI();
void GameCenterShowSpecificLeaderboardUI(const EngineString& category, int timeScope);

// The request behind one managed GcLeaderboard: the service's leaderboard and a handle on the
// managed object the results go to. Its address is the GcLeaderboard's native field.
class NativeLeaderboard
{
public:
    static NativeLeaderboard* Create(ScriptingObjectPtr managed);
    static NativeLeaderboard* CreateWithPlayerIDs(ScriptingObjectPtr managed, ScriptingArrayPtr userIDs);
    ~NativeLeaderboard();

    void LoadScores(const EngineString& category, int from, int count, int playerScope, int timeScope);
    bool IsLoading() const;

    // A weak handle on the managed GcLeaderboard, shared with the pending loads: a load that
    // completes after the record is freed still finds (or misses) its object safely.
    struct ManagedHandle;

private:
    NativeLeaderboard() = default;
    std::shared_ptr<HostLeaderboard> m_Leaderboard;
    std::shared_ptr<ManagedHandle> m_Managed;
};

// Called by the player loop once per frame: waits for the host service's worker, runs the
// completions posted to the main thread, then delivers at most one queued answer.
void DrainGameCenterCallbackQueue();

// Queued answers: a GameCenterPlatform static method by name with an integer argument, or none.
void QueueGameCenterCallback(const char* name, int argument);
void QueueGameCenterCallbackNoArgument(const char* name);

// True unless the device's system version is below `version` (numeric, part by part).
bool IsSystemVersionAtLeast(const char* version);
// A new texture of the image's size holding its pixels (0 x 0 without an image); its managed
// object.
ScriptingObjectPtr TextureFromImage(const HostImage* image);
// A new zero-filled 76 x 76 texture of format 5.
Texture2D* CreatePlaceholderUserImage();

// Tests: forgets the platform state (made again on next use), the queue and posted work.
void ResetGameCenterSocialPlatformForTesting();
size_t GameCenterCallbackQueueSizeForTesting();
