#pragma once

// The shell's side of the touch table (player/TouchInput.h): the view's touch handlers hand their
// touches over (SendTouchesBegan and its siblings, ShellServices.h), and the table asks the host's
// touch and view objects for phases, locations, time stamps and bounds through this platform.

// Makes the host's touches and views the touch table's platform (idempotent).
void InstallTouchInputPlatform();
