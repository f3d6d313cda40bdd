#pragma once

#include <cstdint>
#include <string>

#include "platform/app/HostGameKit.h"

class HostView;

// The game's leaderboard and achievement reporter. One instance, made on first use and kept for
// the process. Report outcomes are only logged; nothing is retried.
class GameCenterManager : public HostLeaderboardViewControllerDelegate
{
public:
    static GameCenterManager* sharedGameCenter();

    // Reports the score to the leaderboard of the category.
    void reportScore(int64_t score, const std::string& category);
    // Reports the progress (capped at 100 percent; at 100 the completion banner shows).
    void reportAchievementIdentifier(const std::string& identifier, double percentComplete);
    // Presents the default leaderboard over gameView; nothing while gameView is null (always, in
    // this game: nothing sets it).
    void openGameCenterWithCagegory(const std::string& category);
    void leaderboardViewControllerDidFinish(HostLeaderboardViewController* controller) override;
    // Not retained.
    void setGameView(HostView* view) { gameView = view; }

private:
    GameCenterManager() = default;

    HostView* gameView = nullptr;
    HostViewController* gameCenterView = nullptr;
};
