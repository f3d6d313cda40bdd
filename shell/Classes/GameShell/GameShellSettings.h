#pragma once

#include <string>

// The fixed settings of the game's shell additions: the leaderboard, the ad unit, the store
// application and its pages, and the secret analytics key (read from the home, never built in).

// The leaderboard's identifier, for reporting scores and for opening the leaderboard.
extern const char* const kLeaderboardIdentifier;
// The ad network publisher identifier (15 characters): the ad unit of the banner and the
// full-screen ad.
extern const char* const kAdPublisherIdentifier;
// The store's identifier of the game.
extern const long kStoreApplicationIdentifier;
// The store's host, for the game's page and the review pages.
extern const char* const kStoreHost;

// The game's store page: "http://<store host>/app/id<store identifier>".
std::string StorePageAddress();

// The analytics package's application key: the "AnalyticsAppKey" line of
// <home>/Library/Secrets.cfg ("key = value" lines), a file that the build never writes and the
// project never holds. Empty when the file or the line is missing. Never log the result.
std::string AnalyticsAppKeySetting();

// The shell's online services a bundle starts, from its Info.cfg entry "QuarnShellServices": a
// list of "gamecenter" (the sign-in at launch), "ads" (the banner and the full-screen ad) and
// "analytics" (the analytics package, its online parameters and the update prompt they may
// bring). A bundle without the entry starts all three, as the puzzle game's does; a game folder's
// gets the list its build.yaml names ("services:", none when left out). Unknown names are ignored.
struct GameShellServices
{
    bool gameCenter = true;
    bool ads = true;
    bool analytics = true;
};
GameShellServices GameShellServicesSetting();
