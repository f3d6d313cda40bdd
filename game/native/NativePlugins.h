#pragma once

// The game's seven native plugin functions, reached by the scripts' XcodeCall declarations
// (DllImport("__Internal")): the player exports them by these names (it is linked with -rdynamic)
// and the game's library registers them with the shell's start-up (RegisterNativePlugin).
extern "C" {
void showFullAd();
void showKelbo();
void openRank();
void openReview();
void submitScore(int score);
void shareGame();
void shareScore();
}

// Calls of showFullAd since the last full-screen ad was shown (0 at start; never reset but by it).
extern int fullAdCallCount;
