/*
 * Records what is asked of the banner and the full-screen ad, in counters and log lines. Each
 * object counts its own load requests, while two process-wide totals count full-screen ads created
 * and presented, and outlive the objects. The request objects passed in are not read.
 */
#include "platform/app/HostAds.h"

#include "platform/app/HostServiceLog.h"

namespace
{
int g_AdInterstitialsMade = 0;
int g_InterstitialsPresented = 0;

void LogFrame(const char* what, const HostRect& r)
{
    HostServiceLog("ads", "%s frame (%g, %g, %g, %g)", what, r.origin.x, r.origin.y, r.size.width, r.size.height);
}
}

HostBannerView::HostBannerView(const HostRect& frame) : HostView(frame)
{
    LogFrame("banner view created with", frame);
}

void HostBannerView::SetFrame(const HostRect& frame)
{
    // The qualified name reaches the base version; an unqualified call would recurse without end.
    // The base runs first, so the log line follows the change.
    HostView::SetFrame(frame);
    LogFrame("banner", frame);
}

void HostBannerView::SetAdUnitID(const std::string& identifier)
{
    m_AdUnitID = identifier;
    HostServiceLog("ads", "banner ad unit %s", identifier.c_str());
}

void HostBannerView::SetRootViewController(HostViewController* controller)
{
    m_RootViewController = controller;
    HostServiceLog("ads", "banner root view controller %s", controller != nullptr ? "set" : "cleared");
}

void HostBannerView::LoadRequest(const HostAdRequest&)
{
    ++m_Loads;
    HostServiceLog("ads", "banner load request %d", m_Loads);
}

HostInterstitial::HostInterstitial()
{
    ++g_AdInterstitialsMade;
    HostServiceLog("ads", "full-screen ad %d created", g_AdInterstitialsMade);
}

HostInterstitial::~HostInterstitial() = default;

void HostInterstitial::SetAdUnitID(const std::string& identifier)
{
    m_AdUnitID = identifier;
    HostServiceLog("ads", "full-screen ad unit %s", identifier.c_str());
}

void HostInterstitial::LoadRequest(const HostAdRequest&)
{
    ++m_Loads;
    HostServiceLog("ads", "full-screen ad load request");
}

void HostInterstitial::PresentFromRootViewController(HostViewController* controller)
{
    // Both counts rise even with a null controller or no earlier load. Those two conditions only
    // alter the log text: a null controller and no load give "full-screen ad presented without a
    // controller (never loaded)".
    ++m_Presents;
    ++g_InterstitialsPresented;
    HostServiceLog("ads", "full-screen ad presented%s (%s)", controller != nullptr ? "" : " without a controller",
                   m_Loads > 0 ? "load requested" : "never loaded");
}

int HostInterstitial::CreatedCount()
{
    return g_AdInterstitialsMade;
}

int HostInterstitial::TotalPresentCount()
{
    return g_InterstitialsPresented;
}
