// Interim bodies of shell services that are built elsewhere (see ShellServices.h): each does
// nothing or answers "none" until its owner replaces it.
#include "platform/ios/Classes/ShellServices.h"

void StopCurrentMovie()
{
}
