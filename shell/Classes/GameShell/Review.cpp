/*
 * Counts calls in the user defaults and from time to time asks the player for a review.
 * checkNeedReview keeps the count and calls askForReview, whose alert reports back to
 * alertViewClickedButtonAtIndex; accepting leads to doReview, which records the choice and opens
 * the store address. Two stored keys carry the state between runs: the count, and a mark that ends
 * the asking for good.
 */
#include "shell/Classes/GameShell/Review.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/Log.h"
#include "platform/host/HostURLOpener.h"
#include "platform/host/HostUserDefaults.h"
#include "platform/app/HostActivitySheet.h"
#include "platform/app/HostDevice.h"
#include "platform/app/HostPresentation.h"
#include "platform/app/HostServiceOverlays.h"
#include "shell/Classes/QuarnAppController.h"
#include "shell/Classes/GameShell/GameShellSettings.h"

namespace
{
const char* const kStartCountKey = "startCount";
const char* const kDidReviewKey = "didReview";

// The number an entry holds, as the platform reads an integer out of any value (0 for data).
long long IntegerValue(const HostUserDefaults::Value& value)
{
    switch (value.kind)
    {
    case HostUserDefaults::Value::kNumber:
        // Type codes 'f' and 'd' mark a value held in the real field; the cast drops its fraction,
        // so 2.9 gives 2.
        return value.typeCode == 'f' || value.typeCode == 'd' ? (long long)value.real : (long long)value.integer;
    case HostUserDefaults::Value::kString:
        // Leading digits count, so "12x" gives 12; text without any gives 0.
        return std::strtoll(value.bytes.c_str(), nullptr, 10);
    default:
        return 0;
    }
}

// Synchronizes after every write, so the count and the mark don't wait for a later save.
void StoreInteger(const char* key, long long value)
{
    HostUserDefaults& defaults = HostUserDefaults::Standard();
    defaults.SetInteger(key, value);
    defaults.Synchronize();
}

float ReviewSystemVersion()
{
    return (float)std::atof(HostDevice::Current().SystemVersion().c_str());
}
}

Review* Review::shared()
{
    static Review* review = new Review();
    return review;
}

void Review::checkNeedReview()
{
    HostUserDefaults::Value stored;
    if (!HostUserDefaults::Standard().Get(kStartCountKey, &stored))
    {
        StoreInteger(kStartCountKey, 0);
        PrintConsole("****** review :%d\n", 0);
        return;
    }
    const int count = (int)IntegerValue(stored);
    StoreInteger(kStartCountKey, (long long)count + 1);
    PrintConsole("****** review :%d\n", count);
    // The first call stores 0 and the second reads 0, so the count first reaches 11 on the
    // thirteenth call. After the reset the key exists, so the next prompt is due twelve calls
    // later. The reset must follow the increment above, or 12 would remain stored and every later
    // call would ask.
    if (count > 10)
    {
        StoreInteger(kStartCountKey, 0);
        askForReview();
    }
}

void Review::askForReview()
{
    HostUserDefaults::Value done;
    // Only the key's presence matters, not its value.
    if (HostUserDefaults::Standard().Get(kDidReviewKey, &done))
        return;
    HostAlertView::Show(std::make_unique<HostAlertView>("评价!", "留下您的意见和建议，帮助我们进步！", this, "评价",
                                                        std::vector<std::string>{"不评价"}));
}

void Review::alertViewClickedButtonAtIndex(HostAlertView*, int buttonIndex)
{
    PrintConsole("%d\n", buttonIndex);
    // Declining leaves the review mark unset, so the question returns after another full count.
    if (buttonIndex == 1)
        StoreInteger(kStartCountKey, 0);
    else if (buttonIndex == 0)
        doReview();
}

void Review::doReview()
{
    // The mark is stored before the address is opened, so accepting ends the prompts whatever the
    // opening does.
    StoreInteger(kDidReviewKey, 1);
    const float version = ReviewSystemVersion();
    PrintConsole("%f\n", version);
    const std::string id = std::to_string(kStoreApplicationIdentifier);
    const std::string address =
        version < 7.0f ? std::string("itms-apps://") + kStoreHost +
                             "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=" + id
                       : std::string("itms-apps://") + kStoreHost + "/app/id" + id;
    PrintConsole("%s\n", address.c_str());
    HostOpenURL(address);
    // Nothing opens on this machine: in a window a sheet says what would, until its Close button
    // (headless the address above is the whole answer).
    if (HostServiceOverlays::IsEnabled())
        if (HostViewController* root = GetRootViewController())
            HostPresentViewController(root,
                                      std::make_unique<HostPageSheetViewController>(
                                          "Review", "The store's review page would open here:", address),
                                      "review page sheet", true);
}
