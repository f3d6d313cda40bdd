#pragma once

#include "foundation/math/ColorRGBA.h"

// The colour space that colours are sent to the GPU in. The player settings own it (above gfx);
// the player installs the query at start-up. Without a query the space is gamma.
//
// Colours are stored as authored (gamma space). In linear space, materials and renderer property
// blocks convert r, g and b with the sRGB curve on their way into a property sheet or block, and
// back when read; alpha is never converted.

enum
{
    kGammaColorSpace = 0,
    kLinearColorSpace = 1,
};

typedef int (*ActiveColorSpaceQuery)();
// Null removes the query.
void SetActiveColorSpaceQuery(ActiveColorSpaceQuery query);
bool IsActiveColorSpaceLinear();

// c <= 0.04045: c / 12.92; below 1: ((c + 0.055) / 1.055)^2.4; from 1 up: c^2.4.
float GammaToLinearSpace(float c);
// c <= 0: 0; c <= 0.0031308: c * 12.92; up to 1: 1.055 * c^0.41666 - 0.055; above 1: c^0.41666.
float LinearToGammaSpace(float c);
ColorRGBAf GammaToLinearSpace(const ColorRGBAf& c);
ColorRGBAf LinearToGammaSpace(const ColorRGBAf& c);
