#pragma once

#include <memory>

#include "platform/app/HostAdViews.h"

// The shell's wrappers of the platform's own advertising views (independent of the game's ad
// SDK): QuarnADBanner keeps a banner view inside a parent and places it by a layout code;
// QuarnInterstitialAd presents a full-screen ad from a view controller. Both pause the player
// while the user is inside an ad and report loads and clicks to the scripts through the pending
// application messages ("FireBannerWasClicked", "FireBannerWasLoaded",
// "FireInterstitialWasLoaded"). Nothing in the shell creates them; a native plug-in may.
//
// Layout codes: -1 manual (the stored centre); otherwise bits 0-1 the vertical place (0 top,
// 1 bottom, 2 centre, 3 manual) and bits 2-3 the horizontal one (0 left, 1 right, 2 centre,
// 3 manual). Standard banners are always centred horizontally and use only bit 0 vertically.
class QuarnADBanner : public HostADBannerViewDelegate
{
public:
    QuarnADBanner(HostView* parent, int layout, int adType = 0);
    ~QuarnADBanner() override;
    QuarnADBanner(const QuarnADBanner&) = delete;
    QuarnADBanner& operator=(const QuarnADBanner&) = delete;

    void layoutBanner(int layout);
    void positionForUserLayout(HostPoint center);
    void showBanner(bool show);
    HostADBannerView* view() const { return _view.get(); }
    bool adVisible() const { return _showingBanner; }

    void orientationWillChange();
    void orientationDidChange(int interfaceOrientation);
    float layoutXImpl(HostView* parent) const;
    float layoutYImpl(HostView* parent) const;
    void layoutBannerImpl();
    void orientBannerImpl(int interfaceOrientation);

    bool bannerViewActionShouldBegin(HostADBannerView* banner, bool willLeaveApplication) override;
    void bannerViewActionDidFinish(HostADBannerView* banner) override;
    void bannerViewDidLoadAd(HostADBannerView* banner) override;
    void bannerViewDidFailToReceiveAd(HostADBannerView* banner, const HostError& error) override;

private:
    bool IsMediumRectangle() const { return _view->AdType() == 1; }

    std::unique_ptr<HostADBannerView> _view;
    HostPoint _userLayoutCenter;
    int _bannerLayout;
    bool _showingBanner = false;
    int m_WillRotateObserver = 0;
    int m_DidRotateObserver = 0;
};

class QuarnInterstitialAd : public HostADInterstitialAdDelegate
{
public:
    QuarnInterstitialAd(HostViewController* controller, bool autoReload);
    ~QuarnInterstitialAd() override;
    QuarnInterstitialAd(const QuarnInterstitialAd&) = delete;
    QuarnInterstitialAd& operator=(const QuarnInterstitialAd&) = delete;

    void show();
    void unloadAD();
    void reloadAD();
    HostADInterstitialAd* view() const { return _view.get(); }

    void interstitialAdDidLoad(HostADInterstitialAd* ad) override;
    void interstitialAdDidUnload(HostADInterstitialAd* ad) override;
    void interstitialAdActionDidFinish(HostADInterstitialAd* ad) override;
    void interstitialAdDidFailWithError(HostADInterstitialAd* ad, const HostError& error) override;

private:
    std::unique_ptr<HostADInterstitialAd> _view;
    HostViewController* _presentController;
    bool _autoReload;
};
