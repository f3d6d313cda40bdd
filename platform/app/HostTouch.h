#pragma once

#include <vector>

#include "platform/app/HostGeometry.h"

class HostView;
class HostWindow;

// Stands for the platform's touch objects and touch events. One HostTouch lives from the press
// that began it to the delivery of its end or cancellation (the same object in every phase, so
// its address identifies the finger); the application owns it. Touches come from the mouse's left
// button and from touch-screen fingers.
enum HostTouchPhase
{
    kHostTouchBegan = 0,
    kHostTouchMoved = 1,
    kHostTouchStationary = 2,
    kHostTouchEnded = 3,
    kHostTouchCancelled = 4,
};

class HostTouch
{
public:
    // The location in a view's bounds coordinates (window coordinates for null).
    HostPoint LocationInView(const HostView* view) const;
    HostPoint PreviousLocationInView(const HostView* view) const;
    HostTouchPhase Phase() const { return m_Phase; }
    int TapCount() const { return m_TapCount; }
    // Run-loop seconds of the last change.
    double Timestamp() const { return m_Timestamp; }
    // The view the touch began in, and its window.
    HostView* View() const { return m_View; }
    HostWindow* Window() const { return m_Window; }

private:
    friend class HostApplication;
    friend class HostTouchTracker;

    HostPoint m_Location;          // window coordinates
    HostPoint m_PreviousLocation;  // window coordinates
    HostTouchPhase m_Phase = kHostTouchBegan;
    int m_TapCount = 1;
    double m_Timestamp = 0.0;
    HostView* m_View = nullptr;
    HostWindow* m_Window = nullptr;
};

struct HostEvent
{
    double timestamp = 0.0;
    // Every touch currently down (in any phase), this delivery's included.
    std::vector<HostTouch*> allTouches;
};
