/*
 * Keeps the requested orientation in step with a rotation made while a movie is up and lifts the
 * player's pause once the movie has gone; a static flag lets Initialize install the rotation
 * answers once.
 */
#include "shell/Classes/UI/QuarnVideoViewController.h"

#include "shell/Classes/QuarnAppController.h"
#include "shell/Classes/ShellEngine.h"
#include "shell/Classes/UI/QuarnViewController.h"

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
