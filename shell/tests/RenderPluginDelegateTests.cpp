/*
 * Checks how an array delegate passes render events on to its elements. Setting up the main
 * display reaches each element and also starts the listening for the application's become-active
 * notification; the optional events go just to elements whose RespondsToSelector accepts them. The
 * recording delegates append to one shared list, so a single comparison proves both the order and
 * the omissions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/HostApplication.h"
#include "platform/app/HostNotificationCenter.h"
#include "shell/Classes/PluginBase/RenderPluginDelegate.h"

namespace
{
std::vector<std::string> g_Calls;

// A delegate that implements the frame event and, when asked, the become-active listener.
class RecordingDelegate : public RenderPluginDelegate
{
public:
    RecordingDelegate(std::string name, bool listens) : m_Name(std::move(name)), m_Listens(listens) {}
    void onFrameResolved() override { g_Calls.push_back(m_Name + " frame"); }
    void onOrientationChange(int orientation) override { g_Calls.push_back(m_Name + " " + std::to_string(orientation)); }
    void didBecomeActive(const HostNotification&) override { g_Calls.push_back(m_Name + " active"); }
    // The names must match the selectors exactly, including the colon that marks an argument.
    // Other selectors go to the base class, so its own answers stay in force.
    bool RespondsToSelector(const std::string& selector) const override
    {
        return selector == "onFrameResolved" || selector == "onOrientationChange:" ||
               (m_Listens && selector == "didBecomeActive:") || RenderPluginDelegate::RespondsToSelector(selector);
    }

private:
    std::string m_Name;
    bool m_Listens;
};

// Answers nothing beyond the required message: skipped for every optional event.
class SilentDelegate : public RenderPluginDelegate
{
};

// Shares the object base, so it fits into delegateArray, but it is not a render delegate.
class NotADelegate : public RenderPluginObject
{
};
}

TEST(RenderPluginDelegate, EventsReachTheArrayInOrderSkippingNonResponders)
{
    // The list is global, so entries left by an earlier test have to go first.
    g_Calls.clear();
    RecordingDelegate a("a", true), c("c", false);
    SilentDelegate b;
    RenderPluginArrayDelegate array;
    array.delegateArray = {&a, &b, &c};
    // A made-up address: the test has it stored and compared, and never reads through it.
    auto* surface = reinterpret_cast<QuarnRenderingSurface*>(0x10);

    // Before the main display exists nobody listens to the application.
    HostNotificationCenter::DefaultCenter().PostNotification(kHostApplicationDidBecomeActiveNotification, nullptr);
    EXPECT_TRUE(g_Calls.empty());

    array.mainDisplayInited(surface);
    EXPECT_EQ(array.mainDisplaySurface, surface);
    EXPECT_EQ(a.mainDisplaySurface, surface);
    EXPECT_EQ(b.mainDisplaySurface, surface);
    array.onFrameResolved();
    array.onOrientationChange(3);
    // Posted again after the display is set up, the notification reaches a; c is passed over
    // because it was built with listens false.
    HostNotificationCenter::DefaultCenter().PostNotification(kHostApplicationDidBecomeActiveNotification, nullptr);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"a frame", "c frame", "a 3", "c 3", "a active"}));

    // An empty array forwards nothing but still stores the surface.
    RenderPluginArrayDelegate empty;
    empty.mainDisplayInited(surface);
    empty.onFrameResolved();
    EXPECT_EQ(empty.mainDisplaySurface, surface);
}

TEST(RenderPluginDelegateDeathTest, AnElementThatIsNotARenderDelegateIsReportedWithItsLine)
{
    NotADelegate stranger;
    RenderPluginArrayDelegate array;
    // Filling the array is accepted without complaint. The element's type is checked when an event
    // is forwarded, which is why just the forwarding calls are expected to die.
    array.delegateArray = {&stranger};
    EXPECT_DEATH(array.onFrameResolved(), "RenderPluginDelegate:22: only render delegates can be added to "
                                          "RenderPluginArrayDelegate");
    // Each death check runs in a child process, so the first abort does not prevent this one. The
    // two forwarders report different numbers, 22 and 30, and a change to either must be repeated
    // here.
    EXPECT_DEATH(array.onOrientationChange(1), "RenderPluginDelegate:30: only render delegates can be added to "
                                               "RenderPluginArrayDelegate");
}
