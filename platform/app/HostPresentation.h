#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class HostViewController;

// Stands for two pieces of the platform's view-controller machinery: modal presentation (one
// controller presented over another and dismissed again) and view animation blocks.
//
// A presented controller is owned by the presentation until it is dismissed; a presenter shows
// at most one at a time, and a second request while one is shown is refused (logged, the new
// controller destroyed), as the platform refuses it. Every presentation, refusal and dismissal
// is logged (HostServiceLog.h, service "view").
// Limitations: no transition runs; "animated" is only logged. Of the presented controllers, in a
// window the leaderboard, the activity sheet and the page sheet are drawn (HostServiceOverlays.h), the others
// show nothing. Animation blocks apply their changes at once. Main thread only.

// Controllers that act once shown (an activity sheet hands over its items) implement this.
class HostPresentationObserver
{
public:
    virtual ~HostPresentationObserver() = default;
    // Called right after the controller was presented. True when it is done at once (the user's
    // part is simulated): the presentation is then dismissed right after the call.
    virtual bool DidPresent(HostViewController* presenter) = 0;
};

// `name` is what the log calls the controller. False (and `controller` destroyed) when the
// presenter already presents one or either is null.
bool HostPresentViewController(HostViewController* presenter, std::unique_ptr<HostViewController> controller,
                               const char* name, bool animated);
// The controller the presenter shows, or null.
HostViewController* HostPresentedViewController(const HostViewController* presenter);
// Dismisses and destroys what the presenter shows; nothing when it shows nothing.
void HostDismissViewController(HostViewController* presenter, bool animated);
// Dismisses everything (tests).
void HostDismissAllPresentations();
// Every presentation shown, as (presenter, presented) pairs.
std::vector<std::pair<HostViewController*, HostViewController*>> HostAllPresentations();

// An animation block: logs its duration and applies the changes at once.
void HostAnimateWithDuration(double seconds, const std::function<void()>& changes);
