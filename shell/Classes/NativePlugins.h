#pragma once

// The game's seven native plugin functions, reached by the scripts' DllImport("__Internal")
// declarations: the executable exports them by these names (it is linked with -rdynamic). The
// game's native code defines them (game/native/), compiled into this shell's library.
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
