#include "platform/ios/Classes/UI/QuarnVideoViewController.h"

#include "platform/ios/Classes/QuarnAppController.h"
#include "platform/ios/Classes/ShellEngine.h"
#include "platform/ios/Classes/UI/QuarnViewController.h"

void QuarnVideoViewController::Initialize()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    InstallRotationMethods(typeid(QuarnVideoViewController));
}

void QuarnVideoViewController::DidRotateFromInterfaceOrientation(int)
{
    SetRequestedOrientation(ConvertFromInterfaceOrientation(InterfaceOrientation()));
}

void QuarnVideoViewController::ViewDidDisappear(bool)
{
    GetShellEngine().SetPlayerPaused(false);
}
