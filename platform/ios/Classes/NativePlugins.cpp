// The game's native plugin functions stand in here until the game's own native code exists:
// each prints what a device would show (an ad, a leaderboard, a store page, a share sheet) and
// does nothing else. The game's native code replaces this file's definitions.
#include "platform/ios/Classes/NativePlugins.h"

#include "foundation/Log.h"

#define QUARN_EXPORT __attribute__((visibility("default"), used))

extern "C" {
QUARN_EXPORT void showFullAd()
{
    PrintConsole("[plugin] showFullAd: the full-screen ad would show\n");
}

QUARN_EXPORT void showKelbo()
{
    PrintConsole("[plugin] showKelbo: the banner ad would show\n");
}

QUARN_EXPORT void openRank()
{
    PrintConsole("[plugin] openRank: the leaderboard would open\n");
}

QUARN_EXPORT void openReview()
{
    PrintConsole("[plugin] openReview: the store's review page would open\n");
}

QUARN_EXPORT void submitScore(int score)
{
    PrintConsole("[plugin] submitScore: score %lld would be reported\n", (long long)score);
}

QUARN_EXPORT void shareGame()
{
}

QUARN_EXPORT void shareScore()
{
    PrintConsole("[plugin] shareScore: the share sheet would open\n");
}
}
