/*
 * Sends scores and achievement progress to the platform's game service and shows its leaderboard
 * through one shared object. Each report is built, filled in and sent with a handler that only
 * logs the result. The leaderboard needs gameView set first; opening it makes a controller around
 * that view, which stays until the leaderboard's finish callback dismisses and deletes it.
 */
#include "shell/Classes/GameShell/GameCenterManager.h"

#include <memory>

#include "foundation/Log.h"
#include "platform/app/HostPresentation.h"

GameCenterManager* GameCenterManager::sharedGameCenter()
{
    static GameCenterManager* shared = new GameCenterManager();
    return shared;
}

void GameCenterManager::reportScore(int64_t score, const std::string& category)
{
    HostScore report(category);
    report.SetValue(score);
    report.ReportScoreWithCompletionHandler([](const HostError* error) {
        if (error != nullptr)
        {
            PrintConsole("************************\n");
            PrintConsole("上传分数错误%s\n", error->localizedDescription ? error->localizedDescription->c_str() : "(null)");
        }
        else
        {
            PrintConsole("上传分数成功%s\n", "(null)");
        }
    });
}

void GameCenterManager::reportAchievementIdentifier(const std::string& identifier, double percentComplete)
{
    // The cap comes before the equality test, so 130 becomes 100 and shows the banner, while 99.5
    // does not. Negative values pass through unchanged.
    HostAchievement achievement(identifier);
    achievement.SetPercentComplete(percentComplete > 100.0 ? 100.0 : percentComplete);
    if (achievement.PercentComplete() == 100.0)
        achievement.SetShowsCompletionBanner(true);
    achievement.ReportAchievementWithCompletionHandler([](const HostError* error) {
        if (error == nullptr)
            PrintConsole("报告成就进度---->成功!\n");
    });
}

void GameCenterManager::openGameCenterWithCagegory(const std::string&)
{
    if (gameView == nullptr)
        return;
    // A controller left from an earlier opening is used again instead of being replaced.
    if (gameCenterView == nullptr)
    {
        gameCenterView = new HostViewController();
        gameCenterView->SetView(gameView);
    }
    auto leaderboard = std::make_unique<HostLeaderboardViewController>();
    // The category argument is ignored; no category is set.
    leaderboard->SetCategory(std::nullopt);
    leaderboard->SetLeaderboardDelegate(this);
    HostPresentViewController(gameCenterView, std::move(leaderboard), "leaderboard", true);
}

void GameCenterManager::leaderboardViewControllerDidFinish(HostLeaderboardViewController*)
{
    if (gameCenterView == nullptr)
        return;
    HostDismissViewController(gameCenterView, true);
    delete gameCenterView;
    gameCenterView = nullptr;
}
