#pragma once

#include <string>

#include "platform/app/HostView.h"

// Stands for the ad network's SDK: the 320 x 50 banner view and the full-screen (interstitial)
// ad, each with an ad unit identifier and load requests.
//
// The banner is a real view of the host's view tree, so tests read its frame and superview like
// any view's; frame changes made through the banner's own SetFrame are logged. Load requests and
// presentations are counted and logged (HostServiceLog.h, service "ads").
// Limitations: no ad is ever fetched or drawn, no delegate is told of loads or failures, and a
// presented full-screen ad is closed at once (it is never on screen). Main thread only.

class HostAdRequest
{
public:
    static HostAdRequest Request() { return HostAdRequest(); }
};

class HostBannerView : public HostView
{
public:
    explicit HostBannerView(const HostRect& frame);

    // Hides HostView::SetFrame to log the new frame; the view is laid out the same way.
    void SetFrame(const HostRect& frame);

    const std::string& AdUnitID() const { return m_AdUnitID; }
    void SetAdUnitID(const std::string& identifier);
    HostViewController* RootViewController() const { return m_RootViewController; }
    void SetRootViewController(HostViewController* controller);
    void LoadRequest(const HostAdRequest& request);
    int LoadCount() const { return m_Loads; }

private:
    std::string m_AdUnitID;
    HostViewController* m_RootViewController = nullptr;
    int m_Loads = 0;
};

class HostInterstitial
{
public:
    HostInterstitial();
    ~HostInterstitial();

    const std::string& AdUnitID() const { return m_AdUnitID; }
    void SetAdUnitID(const std::string& identifier);
    void LoadRequest(const HostAdRequest& request);
    // Shows the ad over the controller, loaded or not.
    void PresentFromRootViewController(HostViewController* controller);
    int LoadCount() const { return m_Loads; }
    int PresentCount() const { return m_Presents; }
    // Ads made, presented in this process (tests).
    static int CreatedCount();
    static int TotalPresentCount();

private:
    std::string m_AdUnitID;
    int m_Loads = 0;
    int m_Presents = 0;
};
