#pragma once

#include "gfx/device/GfxDeviceTypes.h"

namespace Glimmer
{
// One fixed-function texture stage as parsed from a pass: the texture property, the texture
// matrix property (-1 none), the colour and alpha combiner words and the constant colour (four
// channels each a literal or a float property, or a whole-colour property).
struct TextureBinding
{
    int texturePropertyID = -1;
    int matrixPropertyID = -1;
    UInt32 colorCombiner = 0x01010000u;
    UInt32 alphaCombiner = 0x01050004u;
    float constantValues[4] = {0, 0, 0, 0};
    int constantPropertyIDs[4] = {-1, -1, -1, -1};
    int constantColorPropertyID = -1;
    bool hasConstantColor = false;
};
}
