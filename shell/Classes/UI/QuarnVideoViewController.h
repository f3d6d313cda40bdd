#pragma once

#include <string>

#include "platform/app/HostMoviePlayer.h"

// The controller of full-screen movies (over the host's movie player view controller): its
// rotation methods are added once per process (Initialize), a rotation records the new
// orientation for the application controller's next frame, a touch disables the pinch gestures
// (the host has none: nothing to disable) and goes no further, and its disappearance (its
// dismissal destroys it) resumes the player. Main thread.
class QuarnVideoViewController : public HostMoviePlayerViewController
{
public:
    static void Initialize();
    explicit QuarnVideoViewController(const std::string& url) : HostMoviePlayerViewController(url) {}
    // A controller that was shown disappears when it goes.
    ~QuarnVideoViewController() override
    {
        if (presented)
            ViewDidDisappear(false);
    }

    void DidRotateFromInterfaceOrientation(int fromOrientation) override;
    void ViewDidDisappear(bool animated);

    bool presented = false;  // set by whoever presents it
};
