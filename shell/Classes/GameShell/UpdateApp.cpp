/*
 * Asks the player in a two-button alert whether to open the store page; the shared object is never
 * deleted, so it stays valid as the alert's delegate until the answer arrives.
 */
#include "shell/Classes/GameShell/UpdateApp.h"

#include <memory>
#include <string>

#include "platform/host/HostURLOpener.h"
#include "shell/Classes/GameShell/GameShellSettings.h"

UpdateApp* UpdateApp::shared()
{
    static UpdateApp* update = new UpdateApp();
    return update;
}

void UpdateApp::askForUpdate()
{
    HostAlertView::Show(
        std::make_unique<HostAlertView>("Update", "NEW GAME!", this, "YES", std::vector<std::string>{"NO"}));
}

void UpdateApp::alertViewClickedButtonAtIndex(HostAlertView*, int buttonIndex)
{
    if (buttonIndex == 0)
        doUpdate();
}

void UpdateApp::doUpdate()
{
    HostOpenURL(StorePageAddress());
}
