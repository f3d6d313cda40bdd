#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/HostApplication.h"
#include "platform/app/HostView.h"

// Stands for the platform's game services: the local player's sign-in, score and achievement
// reports, and the leaderboard view controller.
//
// Sign-in has an outcome a test chooses (default: signed in as "Player One", "G:0000000001", not
// underage, or the alias, playerID and underage keys of <home>/GameCenter.cfg); the handler or completion runs at once, inside the call that installs it. Scores are
// appended to the leaderboard file <home>/Library/Leaderboard.txt, one line "<category> <value>";
// a report fails only when that file cannot be written. Achievements are only logged. Every call
// is logged (HostServiceLog.h, service "gamekit"); the player's alias, identifier and age flag
// never are.
// The social services (HostGameKit below) add the local player's photo and friends, other players
// by ID, achievements and their descriptions with images, progress and reset, leaderboard loads
// from the leaderboard file, and the achievements view. Players other than the local one, their
// scores, descriptions and photos exist only as tests or data sets add them.
// Completions run at once inside the call, or, once SetCompletionsOnWorker(true) (the social
// platform turns it on), on the service's one worker thread in the order the requests were made.
// Limitations: no network; the views end only when their Done button is pressed (PressDone: from
// a test, or in a window from the leaderboard's overlay, HostServiceOverlays.h, which shows the
// board as HostGameKit::Board ranks it; the achievements view shows nothing). Requests are made on the main
// thread.

class HostImage;

enum class HostSignInOutcome
{
    kAuthenticated,  // signed in already
    kNeedsSignIn,    // the handler receives a sign-in view controller
    kFailed,         // the handler or completion receives an error
};

class HostLocalPlayer
{
public:
    static HostLocalPlayer& LocalPlayer();

    bool IsAuthenticated() const { return m_Authenticated; }
    const std::string& Alias() const { return m_Alias; }
    const std::string& PlayerID() const { return m_PlayerID; }
    bool IsUnderage() const { return m_Underage; }

    // The photo the tests gave (none: the completion gets an error of code 3 without a photo).
    void LoadPhotoForSize(int size, std::function<void(std::shared_ptr<HostImage> photo, const HostError* error)> completion);
    // The IDs of the known players marked as friends.
    void LoadFriendsWithCompletionHandler(std::function<void(const std::vector<std::string>* ids, const HostError* error)> completion);

    // The sign-in handler of newer systems: called with a sign-in controller to present (which
    // the handler then owns), or with neither (check IsAuthenticated), or with an error.
    using AuthenticateHandler = std::function<void(std::unique_ptr<HostViewController> signIn, const HostError* error)>;
    void SetAuthenticateHandler(AuthenticateHandler handler);
    // The sign-in call of older systems: null error on success.
    void AuthenticateWithCompletionHandler(const std::function<void(const HostError* error)>& completion);

    // Tests: the outcome of the next sign-in and the player it signs in.
    void SetOutcomeForTesting(HostSignInOutcome outcome, const std::string& alias = "Player One",
                              const std::string& playerID = "G:0000000001", bool underage = false);

private:
    HostLocalPlayer() = default;

    HostSignInOutcome m_Outcome = HostSignInOutcome::kAuthenticated;
    std::string m_NextAlias = "Player One";
    std::string m_NextPlayerID = "G:0000000001";
    bool m_NextUnderage = false;
    bool m_Authenticated = false;
    std::string m_Alias;
    std::string m_PlayerID;
    bool m_Underage = false;
};

class HostScore
{
public:
    explicit HostScore(std::string category) : m_Category(std::move(category)) {}
    const std::string& Category() const { return m_Category; }
    int64_t Value() const { return m_Value; }
    void SetValue(int64_t value) { m_Value = value; }
    // Appends to the leaderboard file, then calls the completion (null error on success).
    void ReportScoreWithCompletionHandler(const std::function<void(const HostError* error)>& completion);

    // <home>/Library/Leaderboard.txt.
    static std::string LeaderboardFilePath();
    // Its text; empty when it is missing, is not a regular file (a named pipe would block the
    // reader) or is larger than 16 MiB (each such case told in one line on standard error).
    static std::string LeaderboardFileText();

private:
    std::string m_Category;
    int64_t m_Value = 0;
};

class HostAchievement
{
public:
    explicit HostAchievement(std::string identifier) : m_Identifier(std::move(identifier)) {}
    const std::string& Identifier() const { return m_Identifier; }
    double PercentComplete() const { return m_Percent; }
    void SetPercentComplete(double percent) { m_Percent = percent; }
    bool IsCompleted() const { return m_Percent >= 100.0; }
    bool IsHidden() const { return m_Hidden; }
    void SetHidden(bool hidden) { m_Hidden = hidden; }
    // Seconds since 1970 of the last report (0: never).
    double LastReportedDate() const { return m_LastReported; }
    void SetLastReportedDate(double seconds) { m_LastReported = seconds; }
    bool ShowsCompletionBanner() const { return m_ShowsBanner; }
    void SetShowsCompletionBanner(bool shows) { m_ShowsBanner = shows; }
    // Logs the report and keeps the progress with the service, then calls the completion (an
    // error when a test made achievement reports fail).
    void ReportAchievementWithCompletionHandler(const std::function<void(const HostError* error)>& completion);

private:
    std::string m_Identifier;
    double m_Percent = 0.0;
    bool m_ShowsBanner = false;
    bool m_Hidden = false;
    double m_LastReported = 0.0;
};

class HostLeaderboardViewController;

class HostLeaderboardViewControllerDelegate
{
public:
    virtual ~HostLeaderboardViewControllerDelegate() = default;
    virtual void leaderboardViewControllerDidFinish(HostLeaderboardViewController* controller) = 0;
};

class HostLeaderboardViewController : public HostViewController
{
public:
    HostLeaderboardViewController();
    ~HostLeaderboardViewController() override;

    // None: the default leaderboard.
    const std::optional<std::string>& Category() const { return m_Category; }
    void SetCategory(std::optional<std::string> category);
    int TimeScope() const { return m_TimeScope; }
    void SetTimeScope(int scope) { m_TimeScope = scope; }
    HostLeaderboardViewControllerDelegate* LeaderboardDelegate() const { return m_Delegate; }
    void SetLeaderboardDelegate(HostLeaderboardViewControllerDelegate* delegate) { m_Delegate = delegate; }

    // The player presses Done: the delegate is told (it dismisses the controller).
    void PressDone();

private:
    std::optional<std::string> m_Category;
    int m_TimeScope = 2;
    HostLeaderboardViewControllerDelegate* m_Delegate = nullptr;
};

class HostAchievementViewController;

class HostAchievementViewControllerDelegate
{
public:
    virtual ~HostAchievementViewControllerDelegate() = default;
    virtual void achievementViewControllerDidFinish(HostAchievementViewController* controller) = 0;
};

class HostAchievementViewController : public HostViewController
{
public:
    HostAchievementViewController();
    HostAchievementViewControllerDelegate* AchievementDelegate() const { return m_Delegate; }
    void SetAchievementDelegate(HostAchievementViewControllerDelegate* delegate) { m_Delegate = delegate; }
    void PressDone();

private:
    HostAchievementViewControllerDelegate* m_Delegate = nullptr;
};

// Another player the service knows.
struct HostGameKitPlayer
{
    std::string alias;
    std::string playerID;
    bool isFriend = false;
    std::shared_ptr<HostImage> photo;

    // As the local player's: an error of code 3 without a photo.
    void LoadPhotoForSize(int size, std::function<void(std::shared_ptr<HostImage> photo, const HostError* error)> completion) const;
};

struct HostAchievementDescription
{
    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    bool hidden = false;
    int maximumPoints = 0;
    std::shared_ptr<HostImage> image;

    // An error without an image.
    void LoadImageWithCompletionHandler(std::function<void(std::shared_ptr<HostImage> image, const HostError* error)> completion) const;
};

// One score of a leaderboard load.
struct HostScoreEntry
{
    std::string category;
    int64_t value = 0;
    double date = 0.0;  // seconds since 1970
    std::string formattedValue;
    std::string playerID;
    int rank = 0;
};

// A leaderboard request: the scores of a category, best (highest) first, one entry per player (its
// best). The local player's entries come from the leaderboard file; the others from the tests.
class HostLeaderboard
{
public:
    HostLeaderboard() = default;
    explicit HostLeaderboard(std::vector<std::string> playerIDs) : m_PlayerIDs(std::move(playerIDs)), m_HasPlayerIDs(true) {}

    void SetCategory(std::string category) { m_Category = std::move(category); }
    void SetTimeScope(int scope) { m_TimeScope = scope; }
    void SetPlayerScope(int scope) { m_PlayerScope = scope; }
    // Ranks from `location` (1 the best), `length` of them.
    void SetRange(int location, int length) { m_Location = location; m_Length = length; }
    const std::string& Category() const { return m_Category; }
    int TimeScope() const { return m_TimeScope; }
    int PlayerScope() const { return m_PlayerScope; }
    int RangeLocation() const { return m_Location; }
    int RangeLength() const { return m_Length; }

    // Loading from the call to its completion.
    void LoadScoresWithCompletionHandler(std::function<void(const std::vector<HostScoreEntry>* scores, const HostError* error)> completion);
    bool IsLoading() const { return m_Loading; }
    // After a load: the local player's entry, the board's number of entries and its title
    // (HostLeaderboardTitle).
    const std::optional<HostScoreEntry>& LocalPlayerScore() const { return m_LocalScore; }
    unsigned MaxRange() const { return m_MaxRange; }
    const std::optional<std::string>& Title() const { return m_Title; }

private:
    std::string m_Category;
    int m_TimeScope = 2;
    int m_PlayerScope = 0;
    int m_Location = 1;
    int m_Length = 25;
    std::vector<std::string> m_PlayerIDs;
    bool m_HasPlayerIDs = false;
    bool m_Loading = false;
    std::optional<HostScoreEntry> m_LocalScore;
    unsigned m_MaxRange = 0;
    std::optional<std::string> m_Title;
};

// A board's title as the service shows it: the bundle's information entry
// "LeaderboardTitle.<category>" (Quarn.app/Info.cfg, where the game names its boards), else the
// category itself.
std::string HostLeaderboardTitle(const std::string& category);
// The category the default leaderboard shows: the bundle's "LeaderboardDefault" entry, else the
// category of the first score in the leaderboard file; none when neither names one.
std::optional<std::string> HostDefaultLeaderboardCategory();

// The requests a test can make fail.
enum class HostGameKitRequest
{
    kPhoto,
    kFriends,
    kPlayers,
    kDescriptions,
    kDescriptionImage,
    kAchievements,
    kReportAchievement,
    kResetAchievements,
    kReportScore,
    kLoadScores,
    kCount
};

// The service's own state: the switch for whether it exists, the known players, descriptions and
// achievements, chosen failures, and where completions run.
class HostGameKit
{
public:
    static HostGameKit& Shared();

    // Whether the service's local-player class exists on this device (a switch, default on).
    bool LocalPlayerClassExists() const { return m_ClassExists; }
    void SetLocalPlayerClassExists(bool exists) { m_ClassExists = exists; }

    // Completions: at once (false, the default) or on the worker thread.
    void SetCompletionsOnWorker(bool onWorker);
    // Runs the completion at once or queues it for the worker.
    void Complete(std::function<void()> completion);
    // Waits until the worker has run every completion queued so far (and those they queued).
    void WaitUntilIdle();
    // Tests: while held, the worker runs nothing (requests stay loading); WaitUntilIdle returns.
    void SetWorkerHeld(bool held);

    void SetFailing(HostGameKitRequest request, bool fails);
    bool Fails(HostGameKitRequest request) const;
    HostError ErrorFor(HostGameKitRequest request) const;

    void SetLocalPhoto(std::shared_ptr<HostImage> photo);
    std::shared_ptr<HostImage> LocalPhoto() const;
    void AddPlayer(HostGameKitPlayer player);
    std::vector<HostGameKitPlayer> FriendsForTesting() const;
    void AddAchievementDescription(HostAchievementDescription description);
    // A score of another player on a board.
    void AddScore(const std::string& category, const std::string& playerID, int64_t value);
    // Forgets players, descriptions, achievements, scores and failures; the switch back on.
    void ResetForTesting();

    // Players by ID, in the order asked; unknown IDs are left out.
    void LoadPlayersForIdentifiers(const std::vector<std::string>& ids,
                                   std::function<void(const std::vector<HostGameKitPlayer>* players, const HostError* error)> completion);
    void LoadAchievementDescriptions(
        std::function<void(const std::vector<HostAchievementDescription>* descriptions, const HostError* error)> completion);
    // The local player's reported achievements, in the order first reported.
    void LoadAchievements(std::function<void(const std::vector<HostAchievement>* achievements, const HostError* error)> completion);
    void ResetAchievements(std::function<void(const HostError* error)> completion);

    // Used by the calls above and the records.
    void StoreAchievement(const HostAchievement& achievement);
    std::vector<std::pair<std::string, int64_t>> OtherScores(const std::string& category) const;
    // A category's board as (player ID, value): each player once with their best, best first
    // (BestScorePerPlayer); the local player's from the leaderboard file while signed in, the
    // others' from the tests. What a leaderboard load ranks and the leaderboard's overlay lists.
    std::vector<std::pair<std::string, int64_t>> Board(const std::string& category) const;
    // The alias a board shows for a player: the local player's while signed in, else a known
    // player's; empty for an ID the service does not know.
    std::string AliasOf(const std::string& playerID) const;

private:
    HostGameKit() = default;
    struct Worker;

    bool m_ClassExists = true;
    bool m_OnWorker = false;
    bool m_Failing[(int)HostGameKitRequest::kCount] = {};
    std::shared_ptr<HostImage> m_LocalPhoto;
    std::vector<HostGameKitPlayer> m_Players;
    std::vector<HostAchievementDescription> m_Descriptions;
    std::vector<HostAchievement> m_Achievements;
    struct OtherScore
    {
        std::string category;
        std::string playerID;
        int64_t value;
    };
    std::vector<OtherScore> m_Scores;
    Worker* m_Worker = nullptr;
};
