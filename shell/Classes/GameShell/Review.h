#pragma once

#include "platform/app/HostAlertView.h"

// The store-review prompt. One instance, made on first use and kept for the process. Its state
// is two entries of the standard user defaults: "startCount" (the launch counter) and
// "didReview" (1 once the review page was opened; only its presence counts).
class Review : public HostAlertViewDelegate
{
public:
    static Review* shared();

    // Counts a launch: the first ever stores 0; each later one stores the count plus one, and a
    // count of 11 or more starts over at 0 and asks for a review.
    void checkNeedReview();
    // Shows the review alert, unless the review page was opened before.
    void askForReview();
    // 1 ("不评价") starts the count over; 0 ("评价") opens the review page.
    void alertViewClickedButtonAtIndex(HostAlertView* alert, int buttonIndex) override;
    // Marks the review done and opens the store's review address (never asks); in a window the
    // root view controller presents a sheet with that address and a Close button.
    void doReview();

private:
    Review() = default;
};
