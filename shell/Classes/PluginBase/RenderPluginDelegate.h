#pragma once

#include <string>
#include <vector>

struct HostNotification;
struct QuarnRenderingSurface;
struct RenderingSurfaceParams;

// Render-plugin delegates: native code outside the engine (a rendering plug-in) follows the main
// display and the application's life through them. The application controller holds one delegate
// (not owned) and sends it the display events; the life-cycle notifications reach it directly once
// its main display is initialised.
//
// The platform's "responds to" test is RespondsToSelector: an object answers true for the
// selectors it implements ("mainDisplayInited:", "onFrameResolved", "didBecomeActive:", ...).
// Every message has an empty default body.

// Anything a delegate array may hold.
class RenderPluginObject
{
public:
    virtual ~RenderPluginObject() = default;
    virtual bool RespondsToSelector(const std::string& selector) const { return false; }
};

// The base a plug-in's delegate derives from.
class RenderPluginDelegate : public RenderPluginObject
{
public:
    ~RenderPluginDelegate() override;

    // Stores the surface, then registers with the default notification centre for each
    // life-cycle message this object responds to.
    virtual void mainDisplayInited(QuarnRenderingSurface* surface);
    virtual void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) {}
    virtual void onAfterMainDisplaySurfaceRecreate() {}
    virtual void onFrameResolved() {}
    virtual void onOrientationChange(int orientation) {}
    virtual void onDidBecomeActive() {}
    virtual void onWillResignActive() {}
    virtual void onDidReceiveMemoryWarning() {}
    virtual void onWillTerminate() {}

    // The life-cycle listener's messages (all optional).
    virtual void didFinishLaunching(const HostNotification& notification) {}
    virtual void didBecomeActive(const HostNotification& notification) {}
    virtual void willResignActive(const HostNotification& notification) {}
    virtual void didEnterBackground(const HostNotification& notification) {}
    virtual void willEnterForeground(const HostNotification& notification) {}
    virtual void willTerminate(const HostNotification& notification) {}

    // "mainDisplayInited:" is required of every render delegate.
    bool RespondsToSelector(const std::string& selector) const override { return selector == "mainDisplayInited:"; }

    QuarnRenderingSurface* mainDisplaySurface = nullptr;

private:
    std::vector<int> m_Observers;
};

// Fans every event out, in array order, to each element that responds to it. An element that is
// not a render delegate is a programming error: the platform's assertion handler reports "only
// render delegates can be added to RenderPluginArrayDelegate" (file
// Classes/PluginBase/RenderPluginDelegate, line 22 without argument, 30 with one).
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    void mainDisplayInited(QuarnRenderingSurface* surface) override;
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void onAfterMainDisplaySurfaceRecreate() override;
    void onFrameResolved() override;
    void onOrientationChange(int orientation) override;
    void onDidBecomeActive() override;
    void onWillResignActive() override;
    void onDidReceiveMemoryWarning() override;
    void onWillTerminate() override;
    bool RespondsToSelector(const std::string& selector) const override;

    // Not owned.
    std::vector<RenderPluginObject*> delegateArray;

private:
    template <class Call>
    void callSelectorOnArray(const char* selector, Call call, int line);
};
