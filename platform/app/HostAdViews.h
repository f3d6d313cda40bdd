#pragma once

#include <set>
#include <string>

#include "platform/app/HostApplication.h"
#include "platform/app/HostView.h"

// Stands for the platform's own advertising views (not the game's ad SDK of HostAds.h): a banner
// view, sized by its content-size identifier or, as a medium rectangle (ad type 1), 300 x 250
// points, and a full-screen interstitial presented from a view controller. Nothing is fetched:
// loads, failures, taps and closes come from tests (the Simulate calls), which reach the delegate
// as the platform's callbacks would. Depends on HostView only.

extern const char* const kHostBannerSizePortrait;     // 320 x 50
extern const char* const kHostBannerSizeLandscape;    // 480 x 32
extern const char* const kHostBannerSize320x50;       // 320 x 50 (older systems' names)
extern const char* const kHostBannerSize480x32;       // 480 x 32

class HostADBannerView;

class HostADBannerViewDelegate
{
public:
    virtual ~HostADBannerViewDelegate() = default;
    virtual bool bannerViewActionShouldBegin(HostADBannerView* banner, bool willLeaveApplication) { return true; }
    virtual void bannerViewActionDidFinish(HostADBannerView* banner) {}
    virtual void bannerViewDidLoadAd(HostADBannerView* banner) {}
    virtual void bannerViewDidFailToReceiveAd(HostADBannerView* banner, const HostError& error) {}
};

class HostADBannerView : public HostView
{
public:
    // Ad type 0 banner, 1 medium rectangle.
    explicit HostADBannerView(int adType = 0);
    int AdType() const { return m_AdType; }
    // The size of a content-size identifier (zero for an unknown one).
    static HostSize SizeFromBannerContentSizeIdentifier(const std::string& identifier);
    // The banner's size in a parent of `size`: the medium rectangle's, else the current identifier's.
    HostSize SizeThatFits(HostSize size) const;

    std::set<std::string> requiredContentSizeIdentifiers;
    std::string currentContentSizeIdentifier;
    HostADBannerViewDelegate* delegate = nullptr;

    // Tests: an ad arrives, fails, or the user taps it (the action begins; when the delegate lets
    // it and it stays in the application, SimulateActionFinished ends it).
    void SimulateLoad();
    void SimulateFailure(const std::string& description);
    bool SimulateTap(bool leavesApplication);
    void SimulateActionFinished();

private:
    int m_AdType;
};

class HostADInterstitialAd;

class HostADInterstitialAdDelegate
{
public:
    virtual ~HostADInterstitialAdDelegate() = default;
    virtual void interstitialAdDidLoad(HostADInterstitialAd* ad) {}
    virtual void interstitialAdDidUnload(HostADInterstitialAd* ad) {}
    virtual void interstitialAdActionDidFinish(HostADInterstitialAd* ad) {}
    virtual void interstitialAdDidFailWithError(HostADInterstitialAd* ad, const HostError& error) {}
};

class HostADInterstitialAd
{
public:
    HostADInterstitialAdDelegate* delegate = nullptr;
    void PresentFromViewController(HostViewController* controller) { m_PresentedFrom = controller; }
    HostViewController* PresentedFrom() const { return m_PresentedFrom; }
    // How many interstitials were made so far (tests count reloads).
    static int CreatedCount();
    HostADInterstitialAd();

    void SimulateLoad();
    void SimulateFailure(const std::string& description);
    void SimulateActionFinished();
    void SimulateUnload();

private:
    HostViewController* m_PresentedFrom = nullptr;
};
