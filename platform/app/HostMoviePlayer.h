#pragma once

#include <memory>
#include <string>

#include "platform/host/HostMovieFile.h"
#include "platform/app/HostView.h"

// Stands for the platform's full-screen movie player: the player (control style, scaling mode,
// background colour, play, pause, stop) and its view controller. It plays our movie file
// (platform/host/HostMovieFile.h) for the movie's length of run-loop time from the moment it is
// presented, counting the frames it would show, then posts "MPMoviePlayerPlaybackDidFinishNotification"
// with the player as object. A URL that names no readable movie file gives a view controller
// without player. Limitations: nothing is drawn (in a window too); no controls; no audio.
// Main thread.

extern const char* const kHostMoviePlaybackDidFinishNotification;   // "MPMoviePlayerPlaybackDidFinishNotification"
extern const char* const kHostMovieDidExitFullscreenNotification;   // "MPMoviePlayerDidExitFullscreenNotification"

class HostMoviePlayerController
{
public:
    explicit HostMoviePlayerController(HostMovieFile movie);
    ~HostMoviePlayerController();

    void SetControlStyle(int style) { m_ControlStyle = style; }
    int ControlStyle() const { return m_ControlStyle; }
    void SetScalingMode(int mode) { m_ScalingMode = mode; }
    int ScalingMode() const { return m_ScalingMode; }
    void SetBackgroundColor(float r, float g, float b, float a);
    const float* BackgroundColor() const { return m_Background; }

    // Starts (or resumes) playing: the end is due after the rest of the movie's length.
    void Play();
    void Pause();
    void Stop();
    bool IsPlaying() const { return m_Playing; }
    // Frames shown so far (by the run-loop time played).
    int FramesShown() const;
    const HostMovieFile& Movie() const { return m_Movie; }

private:
    void Finish();
    HostMovieFile m_Movie;
    int m_ControlStyle = 1, m_ScalingMode = 1;
    float m_Background[4] = {0, 0, 0, 1};
    bool m_Playing = false;
    double m_Played = 0.0, m_StartedAt = 0.0;
    std::shared_ptr<HostMoviePlayerController*> m_Self = std::make_shared<HostMoviePlayerController*>(this);
    int m_Generation = 0;
};

class HostMoviePlayerViewController : public HostViewController
{
public:
    // The player plays the file the URL names (a "file://" prefix is taken away).
    explicit HostMoviePlayerViewController(const std::string& url);
    ~HostMoviePlayerViewController() override;
    // Null when the URL names no movie file.
    HostMoviePlayerController* MoviePlayer() const { return m_Player.get(); }

private:
    std::unique_ptr<HostMoviePlayerController> m_Player;
};
