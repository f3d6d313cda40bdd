/*
 * Passes the view's touches to the engine's touch table and lets the table query them back. The
 * four Send functions go through HandTouches, which gives ProcessTouchEvents the changed touches
 * and the event's full set as untyped pointers. Phases, places and times are then read through the
 * platform object that InstallTouchInputPlatform sets, which casts those pointers back to host
 * types. Installing it therefore belongs before the first touch is sent.
 */
#include "shell/Classes/iPhone/iPhoneTouchInput.h"

#include "platform/app/HostDevice.h"
#include "platform/app/HostTouch.h"
#include "platform/app/HostView.h"
#include "shell/Classes/QuarnAppController.h"
#include "shell/Classes/ShellServices.h"
#include "shell/Classes/iPhone/DeviceInfo.h"
#include "player/TouchInput.h"

namespace
{
const HostTouch* AsTouch(const void* touch)
{
    // Valid for a pointer that began as a HostTouch*, which is what HandTouches stores. It must
    // not be null, since the getters below dereference the result.
    return static_cast<const HostTouch*>(touch);
}

TouchPoint ToPoint(HostPoint p)
{
    return TouchPoint{p.x, p.y};
}

class HostTouchPlatform : public TouchPlatform
{
public:
    int GetPhase(const void* touch) const override { return AsTouch(touch)->Phase(); }
    const void* GetView(const void* touch) const override { return AsTouch(touch)->View(); }
    int GetTapCount(const void* touch) const override { return AsTouch(touch)->TapCount(); }
    double GetTimestamp(const void* touch) const override { return AsTouch(touch)->Timestamp(); }
    TouchPoint GetLocationInView(const void* touch, const void* view) const override
    {
        return ToPoint(AsTouch(touch)->LocationInView(static_cast<const HostView*>(view)));
    }
    TouchPoint GetPreviousLocationInView(const void* touch, const void* view) const override
    {
        return ToPoint(AsTouch(touch)->PreviousLocationInView(static_cast<const HostView*>(view)));
    }
    TouchPoint GetViewBoundsSize(const void* view) const override
    {
        // No view gives a size of 0 by 0, so the cast below works on a real view.
        if (view == nullptr)
            return TouchPoint{0.0f, 0.0f};
        const HostRect bounds = static_cast<const HostView*>(view)->Bounds();
        return TouchPoint{bounds.size.width, bounds.size.height};
    }
    const void* GetMainView() const override { return GetQuarnView(); }
    // The engine's GL view: the first subview with a GL layer of the window registered when the
    // graphics device was made.
    bool IsMultipleTouchEnabled() const override
    {
        HostWindow* window = GetMainWindow();
        if (window == nullptr)
            return false;
        // The first subview with a GL layer decides and later ones are not asked; a window without
        // such a subview reports false.
        for (HostView* view : window->Subviews())
            if (view->Layer()->IsEAGLLayer())
                return view->IsMultipleTouchEnabled();
        return false;
    }
    void StopDeviceOrientationNotifications() override
    {
        HostDevice& device = HostDevice::Current();
        if (device.IsGeneratingDeviceOrientationNotifications())
            device.EndGeneratingDeviceOrientationNotifications();
    }
};

void HandTouches(const std::vector<HostTouch*>& touches, const HostEvent& event)
{
    // The phase is read from each touch, so the four handlers are one.
    const std::vector<const void*> changed(touches.begin(), touches.end());
    // Both arrays live until this function returns, so the raw pointers passed below are good for
    // the duration of the call.
    const std::vector<const void*> all(event.allTouches.begin(), event.allTouches.end());
    ProcessTouchEvents(changed.data(), changed.size(), all.data(), all.size());
}
}

void InstallTouchInputPlatform()
{
    // The table receives a bare pointer, so the object is static and outlives this call; a second
    // call passes the same address.
    static HostTouchPlatform platform;
    GetTouchInput().SetPlatform(&platform);
}

void SendTouchesBegan(const std::vector<HostTouch*>& touches, const HostEvent& event)
{
    HandTouches(touches, event);
}

void SendTouchesMoved(const std::vector<HostTouch*>& touches, const HostEvent& event)
{
    HandTouches(touches, event);
}

void SendTouchesEnded(const std::vector<HostTouch*>& touches, const HostEvent& event)
{
    HandTouches(touches, event);
}

void SendTouchesCancelled(const std::vector<HostTouch*>& touches, const HostEvent& event)
{
    HandTouches(touches, event);
}
