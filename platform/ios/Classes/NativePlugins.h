#pragma once

// The game's seven native plugin functions, reached by the scripts' DllImport("__Internal")
// declarations: the executable exports them by these names (it is linked with -rdynamic).
extern "C" {
void showFullAd();
void showKelbo();
void openRank();
void openReview();
void submitScore(int score);
void shareGame();
void shareScore();
}
