#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/app/HostApplication.h"
#include "platform/host/app/HostView.h"

// Stands for the platform's game services: the local player's sign-in, score and achievement
// reports, and the leaderboard view controller.
//
// Sign-in has an outcome a test chooses (default: signed in as "Player One", "G:0000000001", not
// underage); the handler or completion runs at once, inside the call that installs it. Scores are
// appended to the leaderboard file <home>/Library/Leaderboard.txt, one line "<category> <value>";
// a report fails only when that file cannot be written. Achievements are only logged. Every call
// is logged (HostServiceLog.h, service "gamekit"); the player's alias, identifier and age flag
// never are.
// Limitations: no network, no friends, no other players' scores; the leaderboard view shows
// nothing and ends only when its Done button is pressed (PressDone, from a test). Main thread only.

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
    bool ShowsCompletionBanner() const { return m_ShowsBanner; }
    void SetShowsCompletionBanner(bool shows) { m_ShowsBanner = shows; }
    // Logs the report, then calls the completion with no error.
    void ReportAchievementWithCompletionHandler(const std::function<void(const HostError* error)>& completion);

private:
    std::string m_Identifier;
    double m_Percent = 0.0;
    bool m_ShowsBanner = false;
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
    HostLeaderboardViewControllerDelegate* LeaderboardDelegate() const { return m_Delegate; }
    void SetLeaderboardDelegate(HostLeaderboardViewControllerDelegate* delegate) { m_Delegate = delegate; }

    // The player presses Done: the delegate is told (it dismisses the controller).
    void PressDone();

private:
    std::optional<std::string> m_Category;
    HostLeaderboardViewControllerDelegate* m_Delegate = nullptr;
};
