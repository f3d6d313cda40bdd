// The game's seven native plugin functions, called by the scripts' XcodeCall declarations
// (DllImport("__Internal")): each turns the call into messages to the root view controller or to
// the shell's game singletons. None reports anything back; outcomes are only logged. The library is
// linked whole into every player, so the registration below runs before main.
#include "game/native/NativePlugins.h"

#include <memory>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "platform/app/HostActivitySheet.h"
#include "platform/app/HostBundle.h"
#include "platform/app/HostPresentation.h"
#include "platform/host/image/HostImage.h"
#include "shell/Classes/GameShell/GameCenterManager.h"
#include "shell/Classes/GameShell/GameShellSettings.h"
#include "shell/Classes/GameShell/Review.h"
#include "shell/Classes/ProgramStart.h"
#include "shell/Classes/QuarnAppController.h"
#include "shell/Classes/ShellServices.h"
#include "shell/Classes/UI/QuarnViewController.h"

#define QUARN_EXPORT __attribute__((visibility("default"), used))

int fullAdCallCount = 0;

namespace
{
QuarnDefaultViewController* RootController()
{
    return dynamic_cast<QuarnDefaultViewController*>(GetRootViewController());
}
}

extern "C" {
QUARN_EXPORT void showFullAd()
{
    if (externFullHide == 1)
        return;
    // Every second call shows the ad: 0 -> 1 shows nothing, 1 -> 0 shows it.
    if (fullAdCallCount++ >= 1)
    {
        fullAdCallCount = 0;
        if (QuarnDefaultViewController* root = RootController())
            root->showKelboFull();
    }
    PrintConsole("showKelboFull\n");
}

QUARN_EXPORT void showKelbo()
{
    PrintConsole("showKelbo init\n");
    QuarnDefaultViewController* root = RootController();
    if (externBannerHide == 1)
    {
        if (root != nullptr)
            root->hideKelbo();
        return;
    }
    PrintConsole("showKelbo\n");
    if (root != nullptr)
        root->showKelbo();
}

QUARN_EXPORT void openRank()
{
    if (QuarnDefaultViewController* root = RootController())
        root->openGameCenterWithCagegory(std::string(kLeaderboardIdentifier));
}

QUARN_EXPORT void openReview()
{
    Review::shared()->doReview();
}

QUARN_EXPORT void submitScore(int score)
{
    GameCenterManager::sharedGameCenter()->reportScore((int64_t)score, kLeaderboardIdentifier);
}

QUARN_EXPORT void shareGame()
{
    (void)GetRootViewController();
}

QUARN_EXPORT void shareScore()
{
    const std::string path = HostHomeFolder() + "/Documents" + "/" + "scoreShare.jpg";
    std::vector<HostActivityViewController::Item> items;
    items.push_back({HostActivityViewController::Item::kText, "Purrlo2048 快来挑战吧:", nullptr});
    // A screenshot that cannot be loaded is left out: the text and the link still share.
    if (std::shared_ptr<const HostImage> image = HostImage::ImageWithContentsOfFile(path))
        items.push_back({HostActivityViewController::Item::kImage, std::string(), image});
    items.push_back({HostActivityViewController::Item::kURL, StorePageAddress(), nullptr});
    auto sheet = std::make_unique<HostActivityViewController>(std::move(items));
    sheet->SetExcludedActivityTypes({});
    HostPresentViewController(GetRootViewController(), std::move(sheet), "activity sheet", true);
}
}

#undef QUARN_EXPORT

namespace
{
// The seven in the order the start-up hands them to the runtime, after the modules.
[[maybe_unused]] const bool kNativePluginsRegistered = []
{
    RegisterNativePlugin("showFullAd", (const void*)&showFullAd);
    RegisterNativePlugin("showKelbo", (const void*)&showKelbo);
    RegisterNativePlugin("openRank", (const void*)&openRank);
    RegisterNativePlugin("openReview", (const void*)&openReview);
    RegisterNativePlugin("submitScore", (const void*)&submitScore);
    RegisterNativePlugin("shareGame", (const void*)&shareGame);
    RegisterNativePlugin("shareScore", (const void*)&shareScore);
    return true;
}();
}
