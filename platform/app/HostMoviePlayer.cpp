/*
 * Simulates movie playback by the application's clock instead of decoding anything. Play schedules
 * a delayed call for the end of the movie, and that call finishes the player and posts the
 * notification, unless the player was paused, stopped, restarted or destroyed meanwhile. The time
 * played is m_Played plus, while playing, the time since m_StartedAt.
 */
#include "platform/app/HostMoviePlayer.h"

#include "platform/app/HostApplication.h"
#include "platform/app/HostNotificationCenter.h"

const char* const kHostMoviePlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
const char* const kHostMovieDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";

namespace
{
double MovieNow()
{
    HostApplication* application = HostApplication::Shared();
    return application != nullptr ? application->Time() : 0.0;
}
}

HostMoviePlayerController::HostMoviePlayerController(HostMovieFile movie) : m_Movie(std::move(movie))
{
}

HostMoviePlayerController::~HostMoviePlayerController()
{
    *m_Self = nullptr;
}

void HostMoviePlayerController::SetBackgroundColor(float r, float g, float b, float a)
{
    m_Background[0] = r;
    m_Background[1] = g;
    m_Background[2] = b;
    m_Background[3] = a;
}

void HostMoviePlayerController::Play()
{
    if (m_Playing)
        return;
    m_Playing = true;
    m_StartedAt = MovieNow();
    // Scheduled calls are not cancelled, so each carries the generation it belongs to. For a 10 s
    // movie played at 100, paused at 104 and resumed at 108, the first call comes at 110 with
    // generation 1, finds 2 and does nothing; the second ends the movie at 114.
    const int generation = ++m_Generation;
    const double remaining = m_Movie.Duration() - m_Played;
    std::weak_ptr<HostMoviePlayerController*> self = m_Self;
    if (HostApplication* application = HostApplication::Shared())
        application->PerformAfterDelay(remaining > 0.0 ? remaining : 0.0, [self, generation] {
            std::shared_ptr<HostMoviePlayerController*> player = self.lock();
            if (player && *player != nullptr && (*player)->m_Playing && (*player)->m_Generation == generation)
                (*player)->Finish();
        });
}

void HostMoviePlayerController::Pause()
{
    if (!m_Playing)
        return;
    m_Played += MovieNow() - m_StartedAt;
    m_Playing = false;
}

void HostMoviePlayerController::Stop()
{
    m_Playing = false;
    m_Played = 0.0;
}

int HostMoviePlayerController::FramesShown() const
{
    const double played = m_Played + (m_Playing ? MovieNow() - m_StartedAt : 0.0);
    // Truncates to whole frames: 0.5 s at 25 frames per second gives 12. The cap matters when the
    // clock passes the end before the scheduled call has run.
    const int frames = (int)(played * m_Movie.framesPerSecond);
    return frames < m_Movie.frameCount ? frames : m_Movie.frameCount;
}

void HostMoviePlayerController::Finish()
{
    // The state is settled before posting, so observers find the player stopped with its full
    // length played.
    m_Played = m_Movie.Duration();
    m_Playing = false;
    HostNotificationCenter::DefaultCenter().PostNotification(kHostMoviePlaybackDidFinishNotification, this);
}

HostMoviePlayerViewController::HostMoviePlayerViewController(const std::string& url)
{
    std::string path = url;
    if (path.rfind("file://", 0) == 0)
        path = path.substr(7);
    HostMovieFile movie;
    if (ReadHostMovieFile(path, movie))
        m_Player = std::make_unique<HostMoviePlayerController>(std::move(movie));
}

HostMoviePlayerViewController::~HostMoviePlayerViewController() = default;
