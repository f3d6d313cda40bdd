/*
 * Plays the game services inside the process: sign-in follows a preset outcome, scores go to a
 * text file and achievements to the log. The local player is one shared object, and its state is
 * updated before the callback runs, so a handler that asks IsAuthenticated() sees the new answer.
 * Errors are passed as pointers to locals of the reporting call.
 */
#include "platform/host/app/HostGameKit.h"

#include <cinttypes>
#include <cstdio>
#include <sys/stat.h>

#include "platform/host/app/HostBundle.h"
#include "platform/host/app/HostServiceLog.h"

HostLocalPlayer& HostLocalPlayer::LocalPlayer()
{
    static HostLocalPlayer player;
    return player;
}

void HostLocalPlayer::SetOutcomeForTesting(HostSignInOutcome outcome, const std::string& alias,
                                           const std::string& playerID, bool underage)
{
    // The next player's details wait in the m_Next fields and reach Alias(), PlayerID() and
    // IsUnderage() only at a successful sign-in. Until then those getters still give the previous
    // player's values.
    m_Outcome = outcome;
    m_NextAlias = alias;
    m_NextPlayerID = playerID;
    m_NextUnderage = underage;
    m_Authenticated = false;
}

void HostLocalPlayer::SetAuthenticateHandler(AuthenticateHandler handler)
{
    HostServiceLog("gamekit", "authenticate handler installed");
    if (!handler)
        return;
    switch (m_Outcome)
    {
    case HostSignInOutcome::kAuthenticated:
        m_Authenticated = true;
        m_Alias = m_NextAlias;
        m_PlayerID = m_NextPlayerID;
        m_Underage = m_NextUnderage;
        HostServiceLog("gamekit", "local player signed in");
        handler(nullptr, nullptr);
        break;
    case HostSignInOutcome::kNeedsSignIn:
        // The player stays signed out here: m_Authenticated keeps the false that
        // SetOutcomeForTesting gave it along with this outcome.
        HostServiceLog("gamekit", "sign-in view controller handed to the handler");
        handler(std::make_unique<HostViewController>(), nullptr);
        break;
    case HostSignInOutcome::kFailed:
    {
        m_Authenticated = false;
        HostServiceLog("gamekit", "sign-in failed");
        // Lives only until this case ends, so a handler that needs the error later must copy it,
        // not keep the pointer.
        const HostError error{std::string("The requested operation could not be completed.")};
        handler(nullptr, &error);
        break;
    }
    }
}

void HostLocalPlayer::AuthenticateWithCompletionHandler(const std::function<void(const HostError* error)>& completion)
{
    HostServiceLog("gamekit", "authenticate with completion handler");
    const HostError error{std::string("The requested operation could not be completed.")};
    // This older call cannot hand over a controller, so kNeedsSignIn ends as a failure here, just
    // like kFailed.
    const bool ok = m_Outcome == HostSignInOutcome::kAuthenticated;
    m_Authenticated = ok;
    if (ok)
    {
        m_Alias = m_NextAlias;
        m_PlayerID = m_NextPlayerID;
        m_Underage = m_NextUnderage;
    }
    HostServiceLog("gamekit", ok ? "local player signed in" : "sign-in failed");
    if (completion)
        completion(ok ? nullptr : &error);
}

std::string HostScore::LeaderboardFilePath()
{
    return HostUserFolder(kHostLibraryDirectory) + "/Leaderboard.txt";
}

void HostScore::ReportScoreWithCompletionHandler(const std::function<void(const HostError* error)>& completion)
{
    const std::string path = LeaderboardFilePath();
    // The result is not checked: mkdir also fails when the folder already exists, and a folder
    // that is really missing makes the fopen below fail.
    mkdir(HostUserFolder(kHostLibraryDirectory).c_str(), 0755);
    bool written = false;
    if (FILE* file = std::fopen(path.c_str(), "ab"))
    {
        written = std::fprintf(file, "%s %" PRId64 "\n", m_Category.c_str(), m_Value) > 0;
        // fclose comes first in the expression so that the file is closed even after a failed
        // fprintf. Its result counts too, because buffered text may reach the disk only at the
        // close, and a full disk shows up there.
        written = std::fclose(file) == 0 && written;
    }
    HostServiceLog("gamekit", "score %" PRId64 " for %s %s", m_Value, m_Category.c_str(),
                   written ? "added to the leaderboard file" : "not written: the leaderboard file cannot be written");
    const HostError error{std::string("The leaderboard file could not be written.")};
    if (completion)
        completion(written ? nullptr : &error);
}

void HostAchievement::ReportAchievementWithCompletionHandler(
    const std::function<void(const HostError* error)>& completion)
{
    HostServiceLog("gamekit", "achievement %s at %g percent reported%s", m_Identifier.c_str(), m_Percent,
                   m_ShowsBanner ? " (completion banner)" : "");
    if (completion)
        completion(nullptr);
}

HostLeaderboardViewController::HostLeaderboardViewController()
{
    HostServiceLog("gamekit", "leaderboard view controller created");
}

HostLeaderboardViewController::~HostLeaderboardViewController() = default;

void HostLeaderboardViewController::SetCategory(std::optional<std::string> category)
{
    m_Category = std::move(category);
    HostServiceLog("gamekit", "leaderboard category %s", m_Category ? m_Category->c_str() : "(default)");
}

void HostLeaderboardViewController::PressDone()
{
    HostServiceLog("gamekit", "leaderboard Done pressed");
    // The last step on purpose: the delegate may destroy this controller, and nothing here touches
    // it afterwards.
    if (m_Delegate != nullptr)
        m_Delegate->leaderboardViewControllerDidFinish(this);
}
