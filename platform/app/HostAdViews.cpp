/*
 * Turns simulated ad events into delegate callbacks and works out banner sizes from identifiers.
 * Each Simulate call goes straight to the delegate before it returns, and does nothing when no
 * delegate is set. No event is remembered, so the caller has to keep a sensible order itself, such
 * as a tap before its action finishes.
 */
#include "platform/app/HostAdViews.h"

const char* const kHostBannerSizePortrait = "ADBannerContentSizeIdentifierPortrait";
const char* const kHostBannerSizeLandscape = "ADBannerContentSizeIdentifierLandscape";
const char* const kHostBannerSize320x50 = "ADBannerContentSizeIdentifier320x50";
const char* const kHostBannerSize480x32 = "ADBannerContentSizeIdentifier480x32";

namespace
{
int g_InterstitialsMade = 0;
}

HostADBannerView::HostADBannerView(int adType) : HostView(HostRect(0, 0, 0, 0)), m_AdType(adType)
{
}

HostSize HostADBannerView::SizeFromBannerContentSizeIdentifier(const std::string& identifier)
{
    // Two names map to each size, so old and new identifiers can be used alike.
    if (identifier == kHostBannerSizePortrait || identifier == kHostBannerSize320x50)
        return HostSize{320.0f, 50.0f};
    if (identifier == kHostBannerSizeLandscape || identifier == kHostBannerSize480x32)
        return HostSize{480.0f, 32.0f};
    return HostSize{0.0f, 0.0f};
}

HostSize HostADBannerView::SizeThatFits(HostSize) const
{
    // The ad type wins over the identifier: type 1 gives 300 x 250 even if a 320 x 50 identifier
    // is set. The offered size is not used, so the result may be larger than the parent.
    if (m_AdType == 1)
        return HostSize{300.0f, 250.0f};
    return SizeFromBannerContentSizeIdentifier(currentContentSizeIdentifier);
}

void HostADBannerView::SimulateLoad()
{
    if (delegate != nullptr)
        delegate->bannerViewDidLoadAd(this);
}

void HostADBannerView::SimulateFailure(const std::string& description)
{
    if (delegate != nullptr)
        delegate->bannerViewDidFailToReceiveAd(this, HostError{description});
}

bool HostADBannerView::SimulateTap(bool leavesApplication)
{
    // Without a delegate the answer is false, as if the action had been refused.
    return delegate != nullptr && delegate->bannerViewActionShouldBegin(this, leavesApplication);
}

void HostADBannerView::SimulateActionFinished()
{
    if (delegate != nullptr)
        delegate->bannerViewActionDidFinish(this);
}

HostADInterstitialAd::HostADInterstitialAd()
{
    // Nothing lowers this count, so it tells how many were constructed, not how many are alive.
    ++g_InterstitialsMade;
}

int HostADInterstitialAd::CreatedCount()
{
    return g_InterstitialsMade;
}

void HostADInterstitialAd::SimulateLoad()
{
    if (delegate != nullptr)
        delegate->interstitialAdDidLoad(this);
}

void HostADInterstitialAd::SimulateFailure(const std::string& description)
{
    if (delegate != nullptr)
        delegate->interstitialAdDidFailWithError(this, HostError{description});
}

void HostADInterstitialAd::SimulateActionFinished()
{
    if (delegate != nullptr)
        delegate->interstitialAdActionDidFinish(this);
}

void HostADInterstitialAd::SimulateUnload()
{
    if (delegate != nullptr)
        delegate->interstitialAdDidUnload(this);
}
