#pragma once

#include "platform/app/HostAlertView.h"

// The new-version prompt. One instance, made on first use and kept for the process.
class UpdateApp : public HostAlertViewDelegate
{
public:
    static UpdateApp* shared();

    void askForUpdate();
    // 0 ("YES") opens the store page; anything else does nothing.
    void alertViewClickedButtonAtIndex(HostAlertView* alert, int buttonIndex) override;
    void doUpdate();

private:
    UpdateApp() = default;
};
