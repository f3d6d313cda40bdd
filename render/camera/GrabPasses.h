#pragma once

// Grab passes read the screen through the cameras: the current camera's pixel rectangle, HDR flag
// and projection, the active render target's size and the temporary render-texture pool. The
// camera manager's creation installs these; its destruction removes them.
void InstallGrabPassHooks();
void RemoveGrabPassHooks();
