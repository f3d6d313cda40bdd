/*
 * Plays a full-screen movie while the player is paused. initAndPlay stores the settings, pauses
 * the player and queues actuallyStartTheMovie, which builds the video controller, listens for its
 * end notifications, presents it and starts playback. A notification, a lifted finger, stop and
 * the destructor lead to finish, which takes the movie down and either dismisses the controller or
 * resumes the player itself. The two globals record which context is current and whether a movie
 * is in progress.
 */
#include "shell/Classes/iPhone/MoviePlayer.h"

#include <memory>

#include "platform/app/HostApplication.h"
#include "platform/app/HostBundle.h"
#include "platform/app/HostNotificationCenter.h"
#include "platform/app/HostPresentation.h"
#include "platform/app/HostValue.h"
#include "platform/app/HostView.h"
#include "platform/app/HostWebView.h"
#include "shell/Classes/QuarnAppController.h"
#include "shell/Classes/ShellEngine.h"
#include "shell/Classes/ShellServices.h"
#include "shell/Classes/UI/QuarnVideoViewController.h"
#include "player/PlayerLoop.h"

namespace
{
// True from initAndPlay on, so also while the start is still queued, and cleared as the last step
// of finish.
bool g_IsPlaying = false;
MoviePlayerContext* g_Current = nullptr;

// Laid over the first window: lifting a finger anywhere ends the movie.
class CancelMovieView : public HostView
{
public:
    CancelMovieView(const HostRect& frame, MoviePlayerContext* context) : HostView(frame), moviePlayerContext(context) {}
    void TouchesEnded(const std::vector<HostTouch*>&, const HostEvent&) override
    {
        // stop deletes this view through finish, so no member may be touched after that call.
        RemoveFromSuperview();
        moviePlayerContext->stop();
    }
    MoviePlayerContext* moviePlayerContext;
};
}

bool MoviePlayerContext::isPlaying()
{
    return g_IsPlaying;
}

MoviePlayerContext* MoviePlayerContext::currentPlayingContext()
{
    return g_Current;
}

MoviePlayerContext::~MoviePlayerContext()
{
    // The last test covers a context that has paused the player but has no controller or view yet:
    // finish must still run to lift the pause.
    if (movieController != nullptr || auxView != nullptr || g_Current == this)
        finish();
}

void MoviePlayerContext::initAndPlay(const std::string& url, const float color[4], int controlMode, int scaling,
                                     bool cancel)
{
    g_IsPlaying = true;
    g_Current = this;
    GetShellEngine().SetPlayerPauseState(2);
    movieController = nullptr;
    moviePlayer = nullptr;
    auxView = nullptr;
    // The colour is copied because the start runs later, when the caller's array may be gone.
    for (int i = 0; i < 4; ++i)
        backgroundColor[i] = color[i];
    movieControlMode = controlMode;
    scalingMode = scaling;
    cancelOnTouch = cancel;
    // A queued start runs only if its number is still the latest. A second initAndPlay raises the
    // number from 1 to 2, so the start holding 1 does nothing.
    const int generation = ++m_Generation;
    if (HostApplication* application = HostApplication::Shared())
        application->PerformAfterDelay(0.0, [this, url, generation] {
            if (m_Generation == generation && g_Current == this)
                actuallyStartTheMovie(url);
        });
}

void MoviePlayerContext::actuallyStartTheMovie(const std::string& url)
{
    HostViewController* root = GetRootViewController();
    QuarnVideoViewController::Initialize();
    auto controller = std::make_unique<QuarnVideoViewController>(url);
    if (controller->MoviePlayer() == nullptr)
    {
        // Nothing can be presented: the movie ends here and the player runs again.
        controller.reset();
        finish();
        return;
    }
    moviePlayer = controller->MoviePlayer();
    moviePlayer->SetBackgroundColor(backgroundColor[0], backgroundColor[1], backgroundColor[2], backgroundColor[3]);
    moviePlayer->SetControlStyle(1);
    moviePlayer->SetControlStyle(movieControlMode);
    moviePlayer->SetScalingMode(scalingMode);
    HostNotificationCenter& center = HostNotificationCenter::DefaultCenter();
    HostMoviePlayerController* player = moviePlayer;
    auto onFinish = [this, player](const HostNotification& n) {
        // The observers hear these notifications from any movie player, so those of another object
        // are filtered out.
        if (n.object == player)
            moviePlayBackDidFinish();
    };
    m_FinishToken = center.AddObserver(kHostMoviePlaybackDidFinishNotification, onFinish);
    m_ExitToken = center.AddObserver(kHostMovieDidExitFullscreenNotification, onFinish);
    movieController = controller.get();
    if (!HostPresentViewController(root, std::move(controller), "QuarnVideoViewController", true))
    {
        // The refused controller was destroyed unshown: the movie ends and the player runs again.
        movieController = nullptr;
        // The player went with its controller; a pointer left here would make finish call Pause
        // and Stop on a destroyed object.
        moviePlayer = nullptr;
        finish();
        return;
    }
    movieController->presented = true;
    moviePlayer->Play();
    if (cancelOnTouch)
    {
        const std::vector<HostWindow*>& windows = HostWindow::AllWindows();
        HostWindow* window = windows.empty() ? nullptr : windows.front();
        // Without a window the view gets an empty frame and is attached nowhere, but finish still
        // deletes it.
        auxView = new CancelMovieView(window != nullptr ? window->Frame() : HostRect{}, this);
        if (window != nullptr)
            window->AddSubview(auxView);
    }
}

void MoviePlayerContext::finish()
{
    // Cleared first, so a start still in the queue finds another current context and does not run.
    g_Current = nullptr;
    if (auxView != nullptr)
    {
        auxView->RemoveFromSuperview();
        delete auxView;
        auxView = nullptr;
    }
    if (moviePlayer != nullptr)
    {
        // The player belongs to the controller, so it is stopped and forgotten before the
        // controller is dismissed below.
        moviePlayer->Pause();
        moviePlayer->Stop();
        HostNotificationCenter::DefaultCenter().RemoveObserver(m_FinishToken);
        HostNotificationCenter::DefaultCenter().RemoveObserver(m_ExitToken);
        m_FinishToken = m_ExitToken = -1;
        moviePlayer = nullptr;
    }
    if (movieController != nullptr)
    {
        movieController = nullptr;
        if (HostViewController* root = GetRootViewController())
            HostDismissViewController(root, true);
    }
    else
        // No controller was presented (it could not be made): nothing will disappear, so the
        // player resumes here.
        GetShellEngine().SetPlayerPaused(false);
    g_IsPlaying = false;
}

void MoviePlayerContext::moviePlayBackDidFinish()
{
    finish();
    // A missing key counts as false, so the status bar is then shown.
    const HostValue& hidden = HostBundle::Main().ObjectForInfoDictionaryKey("UIStatusBarHidden");
    HostSetStatusBarHidden(!hidden.IsNil() && hidden.BoolValue());
}

void StopCurrentMovie()
{
    if (MoviePlayerContext* context = MoviePlayerContext::currentPlayingContext())
        context->stop();
}
