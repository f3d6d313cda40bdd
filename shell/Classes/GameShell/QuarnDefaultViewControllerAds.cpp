// The game's additions to the root view controller (banner and full-screen ads, Game Center
// sign-in and leaderboard) and to the application controller (the analytics package and its
// online parameters).
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>

#include "foundation/Log.h"
#include "platform/app/HostAds.h"
#include "platform/app/HostAnalytics.h"
#include "platform/app/HostBundle.h"
#include "platform/app/HostDevice.h"
#include "platform/app/HostNotificationCenter.h"
#include "platform/app/HostPresentation.h"
#include "shell/Classes/GameShell/GameShellSettings.h"
#include "shell/Classes/GameShell/OnlineParameters.h"
#include "shell/Classes/GameShell/UpdateApp.h"
#include "shell/Classes/QuarnAppController.h"
#include "shell/Classes/ShellServices.h"
#include "shell/Classes/UI/QuarnViewController.h"

// These stay 0 until onlineConfigCallBack fills them, and a missing or malformed parameter also
// leaves 0. That callback itself acts only on externBannerHide; the other two it just stores and
// logs.
int externFullHide = 0;
int externBannerHide = 0;
int externBannerGameHide = 0;

namespace
{
const float kBannerWidth = 320.0f;
const float kBannerHeight = 50.0f;

float SystemVersionAsFloat()
{
    // atof stops at the second dot, so "6.1.3" gives 6.1. Text that doesn't start with a number
    // gives 0, which takes the older sign-in path.
    return (float)std::atof(HostDevice::Current().SystemVersion().c_str());
}

// The sign-in's success lines. The player's alias, identifier and age flag stay out of the log.
void LogSignedInPlayer()
{
    PrintConsole("成功\n");
    PrintConsole("1--alias--.%s\n", "[redacted]");
    PrintConsole("4--playerID--.%s\n", "[redacted]");
    PrintConsole("5--underage--.%s\n", "[redacted]");
}

// The bundle version as text: a text entry as it is ("1.10"), a number entry (unquoted 1.9 in
// Info.cfg) in its shortest decimal form ("1.9"); anything else, and a missing entry, none.
std::optional<std::string> VersionText(const HostValue& entry)
{
    if (entry.IsString())
        return entry.String();
    double number = 0.0;
    if (!entry.GetNumber(&number))
        return std::nullopt;
    char text[64];
    // Fixed form keeps an exponent out of the text, which ParseDottedVersion would reject. A
    // number too long for the buffer fails here and counts as no version. An unquoted 1.10 is the
    // number 1.1 and so gives "1.1"; only a text entry keeps the final zero.
    const std::to_chars_result written = std::to_chars(text, text + sizeof(text), number, std::chars_format::fixed);
    if (written.ec != std::errc())
        return std::nullopt;
    return std::string(text, written.ptr);
}

// The error must not be null. The returned text belongs to the error, so use it while the error
// still exists.
const char* ErrorText(const HostError* error)
{
    return error->localizedDescription ? error->localizedDescription->c_str() : "(null)";
}
}

QuarnDefaultViewController::QuarnDefaultViewController() = default;
QuarnDefaultViewController::~QuarnDefaultViewController() = default;

void QuarnDefaultViewController::checkGameCenter()
{
    PrintConsole("checkGameCenter\n");
    const float version = SystemVersionAsFloat();
    HostLocalPlayer& player = HostLocalPlayer::LocalPlayer();
    if (version >= 6.0f)
    {
        PrintConsole("checkGameCenter%f\n", version);
        // The handler is tried in order: a supplied sign-in controller is presented and its
        // ownership handed over; otherwise the player's state decides, and an error is logged only
        // when the player is not authenticated. It captures nothing and looks up the root
        // controller when it runs, so it doesn't depend on this object still existing.
        player.SetAuthenticateHandler([](std::unique_ptr<HostViewController> signIn, const HostError* error) {
            PrintConsole("checkGameCenter123123\n");
            if (signIn != nullptr)
                HostPresentViewController(GetRootViewController(), std::move(signIn), "sign-in view controller", true);
            else if (HostLocalPlayer::LocalPlayer().IsAuthenticated())
                LogSignedInPlayer();
            else if (error != nullptr)
                PrintConsole("error\n");
        });
    }
    else
    {
        player.AuthenticateWithCompletionHandler([](const HostError* error) {
            if (error != nullptr)
                PrintConsole("失败  %s\n", ErrorText(error));
            else
                LogSignedInPlayer();
        });
    }
}

// Places the banner at the left of the bottom edge, already visible: in a view 480 high its top is
// at 430. The view gets only a plain pointer, while bannerView_ keeps ownership. The ad unit and
// root controller are set before the request is loaded.
void QuarnDefaultViewController::initKelbo()
{
    const float height = View() != nullptr ? View()->Frame().size.height : 0.0f;
    bannerView_ = std::make_unique<HostBannerView>(HostRect(0.0f, height - kBannerHeight, kBannerWidth, kBannerHeight));
    bannerView_->SetAdUnitID(kAdPublisherIdentifier);
    bannerView_->SetRootViewController(GetRootViewController());
    if (View() != nullptr)
        View()->AddSubview(bannerView_.get());
    bannerView_->LoadRequest(HostAdRequest::Request());
}

void QuarnDefaultViewController::showKelbo()
{
    slideBanner(true);
}

void QuarnDefaultViewController::hideKelbo()
{
    slideBanner(false);
}

// Does nothing before initKelbo has made the banner. With a view 480 high and a banner 50 high,
// showing moves the top to 430 and hiding moves it to 530, fully below the edge. The height is
// read on each call, so a changed view size is followed.
void QuarnDefaultViewController::slideBanner(bool ontoBottomEdge)
{
    if (bannerView_ == nullptr)
        return;
    const float height = View() != nullptr ? View()->Frame().size.height : 0.0f;
    HostAnimateWithDuration(0.5, [&] {
        const HostSize size = bannerView_->Frame().size;
        const float y = ontoBottomEdge ? height - size.height : height + size.height;
        bannerView_->SetFrame(HostRect(0.0f, y, size.width, size.height));
    });
}

void QuarnDefaultViewController::initKelboFull()
{
    interstitial_ = std::make_unique<HostInterstitial>();
    interstitial_->SetAdUnitID(kAdPublisherIdentifier);
    interstitial_->LoadRequest(HostAdRequest::Request());
}

// Each call ends by starting a fresh load for the next one. Without an earlier initKelboFull, the
// first call shows nothing and only loads.
void QuarnDefaultViewController::showKelboFull()
{
    if (interstitial_ != nullptr)
        interstitial_->PresentFromRootViewController(this);
    initKelboFull();
}

void QuarnDefaultViewController::openGameCenterWithCagegory(const std::string& category)
{
    auto leaderboard = std::make_unique<HostLeaderboardViewController>();
    leaderboard->SetCategory(category);
    // This controller is both presenter and delegate, so the finish callback can dismiss the
    // leaderboard through the same object.
    leaderboard->SetLeaderboardDelegate(this);
    HostPresentViewController(this, std::move(leaderboard), "leaderboard", true);
}

void QuarnDefaultViewController::leaderboardViewControllerDidFinish(HostLeaderboardViewController*)
{
    HostDismissViewController(this, true);
}

// ----- The analytics package and the online parameters

void AnalyticsStartWithAppKey(const char* appKey)
{
    HostAnalytics::StartWithAppKey(appKey != nullptr ? appKey : "");
}

void AnalyticsUpdateOnlineConfig()
{
    HostAnalytics::UpdateOnlineConfig();
}

// Applies the fetched parameters in one pass: flags first, then hiding the banner, the update
// check and the log. It finishes by removing its own observer, so one registration applies them
// once.
void QuarnAppController::onlineConfigCallBack(const HostNotification&)
{
    externFullHide = ParseOnlineFlag(HostAnalytics::GetConfigParams("full"));
    externBannerHide = ParseOnlineFlag(HostAnalytics::GetConfigParams("banner"));
    externBannerGameHide = ParseOnlineFlag(HostAnalytics::GetConfigParams("banner_game"));
    const std::vector<long> onlineVersion = ParseDottedVersion(HostAnalytics::GetConfigParams("version"));

    // Only exactly 1 hides the banner; other values, such as 2 or -1, leave it alone. The cast
    // skips a root controller of another type or a missing one.
    if (externBannerHide == 1)
        if (auto* root = dynamic_cast<QuarnDefaultViewController*>(GetRootViewController()))
            root->hideKelbo();

    const std::vector<long> bundleVersion =
        ParseDottedVersion(VersionText(HostBundle::Main().ObjectForInfoDictionaryKey("CFBundleVersion")));
    // A missing or malformed online version reads as 0 and so never prompts. An unreadable bundle
    // version also reads as 0, so any online version above 0 then prompts.
    if (CompareDottedVersions(onlineVersion, bundleVersion) > 0)
        UpdateApp::shared()->askForUpdate();

    PrintConsole("extern_full_hide:%d\n", externFullHide);
    PrintConsole("extern_banner_hide:%d\n", externBannerHide);
    PrintConsole("extern_banner_game_hide:%d\n", externBannerGameHide);

    // Zero means no observer is registered; resetting it prevents a second removal.
    if (m_OnlineConfigObserver != 0)
    {
        HostNotificationCenter::DefaultCenter().RemoveObserver(m_OnlineConfigObserver);
        m_OnlineConfigObserver = 0;
    }
}
