#pragma once

#include <string>

class HostMoviePlayerController;
class HostView;
class QuarnVideoViewController;

// A full-screen movie: the player is paused, the movie is presented over the root view controller
// one run-loop turn later and, with cancel-on-touch, a transparent view over the first window
// ends it when a finger lifts. At most one context is current; StopCurrentMovie (the application
// controller, on resign-active) stops it. When the controller or its player cannot be made the
// movie finishes at once and the player resumes (it would otherwise stay paused). Main thread.
class MoviePlayerContext
{
public:
    ~MoviePlayerContext();  // finishes a movie still presented

    static bool isPlaying();
    static MoviePlayerContext* currentPlayingContext();

    void initAndPlay(const std::string& url, const float backgroundColor[4], int movieControlMode, int scalingMode,
                     bool cancelOnTouch);
    void stop() { finish(); }
    void finish();
    void moviePlayBackDidFinish();

    HostMoviePlayerController* moviePlayer = nullptr;        // the controller's
    QuarnVideoViewController* movieController = nullptr;     // presented (the presentation owns it)
    HostView* auxView = nullptr;                             // owned
    int movieControlMode = 0;
    float backgroundColor[4] = {0, 0, 0, 1};
    int scalingMode = 0;
    bool cancelOnTouch = false;

private:
    void actuallyStartTheMovie(const std::string& url);
    int m_FinishToken = -1, m_ExitToken = -1;
    int m_Generation = 0;
};
