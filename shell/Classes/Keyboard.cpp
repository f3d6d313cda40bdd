// The on-screen keyboard's delegate in the shell: our keyboard (platform/host/HostKeyboard.h) has
// no views, so launch only makes it and lets level changes end an input; a forced orientation
// change has nothing to lay out again.
#include "platform/host/HostKeyboard.h"
#include "shell/Classes/ShellServices.h"
#include "player/LevelSwitching.h"

void KeyboardDelegateInitialize()
{
    HostKeyboard::Instance();
    GetLevelSwitchingHooks().hideKeyboard = &KeyboardHide;
}

void KeyboardDelegateStartReorientation()
{
}

void KeyboardDelegateFinishReorientation()
{
}
