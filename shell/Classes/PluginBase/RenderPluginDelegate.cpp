/*
 * Connects render plug-ins to the application by two routes. Life-cycle notifications go straight
 * from the notification centre to each delegate, which subscribes in mainDisplayInited and
 * unsubscribes in its destructor. Display events go through method calls, and the array delegate
 * passes them on to its elements by way of callSelectorOnArray. Both routes ask RespondsToSelector
 * first, so a subclass that overrides a message must also answer true for its selector, or the
 * override is not reached this way.
 */
#include "shell/Classes/PluginBase/RenderPluginDelegate.h"

#include "platform/app/HostApplication.h"
#include "platform/app/HostAssert.h"
#include "platform/app/HostNotificationCenter.h"

namespace
{
const char kSourceFile[] = "Classes/PluginBase/RenderPluginDelegate";
const char kOnlyRenderDelegates[] = "only render delegates can be added to RenderPluginArrayDelegate";
// The lines the platform's report names for the two forwarding loops.
constexpr int kLineWithoutArgument = 22;
// The line is chosen by the message's shape: onOrientationChange carries an argument and reports
// 30, onFrameResolved carries none and reports 22.
constexpr int kLineWithArgument = 30;
}

RenderPluginDelegate::~RenderPluginDelegate()
{
    // The observers capture this object's address, so a token left registered would let a later
    // notification call a destroyed object.
    for (int token : m_Observers)
        HostNotificationCenter::DefaultCenter().RemoveObserver(token);
}

void RenderPluginDelegate::mainDisplayInited(QuarnRenderingSurface* surface)
{
    mainDisplaySurface = surface;
    struct Listener
    {
        const char* selector;
        const char* notification;
        void (RenderPluginDelegate::*method)(const HostNotification&);
    };
    const Listener listeners[] = {
        {"didFinishLaunching:", kHostApplicationDidFinishLaunchingNotification, &RenderPluginDelegate::didFinishLaunching},
        {"didBecomeActive:", kHostApplicationDidBecomeActiveNotification, &RenderPluginDelegate::didBecomeActive},
        {"willResignActive:", kHostApplicationWillResignActiveNotification, &RenderPluginDelegate::willResignActive},
        {"didEnterBackground:", kHostApplicationDidEnterBackgroundNotification, &RenderPluginDelegate::didEnterBackground},
        {"willEnterForeground:", kHostApplicationWillEnterForegroundNotification,
         &RenderPluginDelegate::willEnterForeground},
        {"willTerminate:", kHostApplicationWillTerminateNotification, &RenderPluginDelegate::willTerminate},
    };
    for (const Listener& l : listeners)
    {
        // The base class answers only for "mainDisplayInited:", so a plain delegate subscribes to
        // nothing here.
        if (!RespondsToSelector(l.selector))
            continue;
        // The pointer is copied because the listener table is local and is gone by the time a
        // notification arrives.
        auto method = l.method;
        m_Observers.push_back(HostNotificationCenter::DefaultCenter().AddObserver(
            l.notification, [this, method](const HostNotification& n) { (this->*method)(n); }));
    }
}

// The selector string is used only for the test and the call object does the sending, so the two
// must name the same message. The line goes into the assertion report alone.
template <class Call>
void RenderPluginArrayDelegate::callSelectorOnArray(const char* selector, Call call, int line)
{
    // A copy: a delegate may change the array while it is called.
    const std::vector<RenderPluginObject*> elements = delegateArray;
    // The copy holds bare pointers: an element removed during the pass is still called, and one
    // added has to wait for the next event. An element must therefore stay alive until the pass
    // ends.
    for (RenderPluginObject* element : elements)
    {
        // The cast gives null for an object of another type and also for a null entry.
        auto* renderDelegate = dynamic_cast<RenderPluginDelegate*>(element);
        if (renderDelegate == nullptr)
            HostAssertionFailure("-[RenderPluginArrayDelegate callSelectorOnArray:]", kSourceFile, line,
                                 kOnlyRenderDelegates);
        if (renderDelegate->RespondsToSelector(selector))
            call(*renderDelegate);
    }
}

void RenderPluginArrayDelegate::mainDisplayInited(QuarnRenderingSurface* surface)
{
    // The array answers false for the life-cycle selectors, so the base call only stores the
    // surface. Each element subscribes for itself when the event is forwarded to it.
    RenderPluginDelegate::mainDisplayInited(surface);
    callSelectorOnArray("mainDisplayInited:", [surface](RenderPluginDelegate& d) { d.mainDisplayInited(surface); },
                        kLineWithArgument);
}

void RenderPluginArrayDelegate::onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    callSelectorOnArray("onBeforeMainDisplaySurfaceRecreate:",
                        [params](RenderPluginDelegate& d) { d.onBeforeMainDisplaySurfaceRecreate(params); },
                        kLineWithArgument);
}

void RenderPluginArrayDelegate::onAfterMainDisplaySurfaceRecreate()
{
    callSelectorOnArray("onAfterMainDisplaySurfaceRecreate",
                        [](RenderPluginDelegate& d) { d.onAfterMainDisplaySurfaceRecreate(); }, kLineWithoutArgument);
}

void RenderPluginArrayDelegate::onFrameResolved()
{
    callSelectorOnArray("onFrameResolved", [](RenderPluginDelegate& d) { d.onFrameResolved(); }, kLineWithoutArgument);
}

void RenderPluginArrayDelegate::onOrientationChange(int orientation)
{
    callSelectorOnArray("onOrientationChange:",
                        [orientation](RenderPluginDelegate& d) { d.onOrientationChange(orientation); },
                        kLineWithArgument);
}

void RenderPluginArrayDelegate::onDidBecomeActive()
{
    callSelectorOnArray("onDidBecomeActive", [](RenderPluginDelegate& d) { d.onDidBecomeActive(); }, kLineWithoutArgument);
}

void RenderPluginArrayDelegate::onWillResignActive()
{
    callSelectorOnArray("onWillResignActive", [](RenderPluginDelegate& d) { d.onWillResignActive(); },
                        kLineWithoutArgument);
}

void RenderPluginArrayDelegate::onDidReceiveMemoryWarning()
{
    callSelectorOnArray("onDidReceiveMemoryWarning", [](RenderPluginDelegate& d) { d.onDidReceiveMemoryWarning(); },
                        kLineWithoutArgument);
}

void RenderPluginArrayDelegate::onWillTerminate()
{
    callSelectorOnArray("onWillTerminate", [](RenderPluginDelegate& d) { d.onWillTerminate(); }, kLineWithoutArgument);
}

// The test is on the prefix: "onFrameResolved" passes and "didBecomeActive:" does not. As the
// display events pass, an array can itself be an element of another array.
bool RenderPluginArrayDelegate::RespondsToSelector(const std::string& selector) const
{
    // It forwards every display event; of the life-cycle messages it implements none itself.
    return selector.rfind("on", 0) == 0 || selector == "mainDisplayInited:";
}
