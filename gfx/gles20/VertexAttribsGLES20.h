#pragma once

#include "gfx/device/GfxDeviceTypes.h"

// The process-wide record of enabled vertex attribute locations, in the program-input bit
// numbering of ChannelAssigns (bit 1 position, 2 colour, 3 normal, 5 to 12 texture coordinates).
// The vertex-buffer code sets attributes up through it; the device resets it.

// Disables locations 0, 2 and 1, then 3 + u for each texture unit below maxTexUnits whose location
// is below maxVertexAttribs, and clears the mask.
void DisableAllVertexAttributes();
UInt32 GetEnabledVertexAttributeMask();
void SetEnabledVertexAttributeMask(UInt32 mask);
