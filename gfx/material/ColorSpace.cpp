/*
 * Holds the installed colour-space query and the curves that take colours between gamma and linear
 * space, one channel at a time.
 */
#include "gfx/material/ColorSpace.h"

#include <cmath>

namespace
{
ActiveColorSpaceQuery s_ColorSpaceQuery = nullptr;
}

void SetActiveColorSpaceQuery(ActiveColorSpaceQuery query)
{
    s_ColorSpaceQuery = query;
}

bool IsActiveColorSpaceLinear()
{
    // The answer is not cached: the query runs on every call.
    return s_ColorSpaceQuery != nullptr && s_ColorSpaceQuery() == kLinearColorSpace;
}

float GammaToLinearSpace(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}

float LinearToGammaSpace(float c)
{
    if (c <= 0.0f)
        return 0.0f;
    if (c <= 0.0031308f)
        return c * 12.92f;
    // The exponent is 1/2.4 cut short, so a round trip is close, not exact: 0.5 becomes about
    // 0.214 and returns as about 0.5.
    const float p = std::pow(c, 0.41666f);
    return c <= 1.0f ? 1.055f * p - 0.055f : p;
}

ColorRGBAf GammaToLinearSpace(const ColorRGBAf& c)
{
    return ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
}

ColorRGBAf LinearToGammaSpace(const ColorRGBAf& c)
{
    return ColorRGBAf(LinearToGammaSpace(c.r), LinearToGammaSpace(c.g), LinearToGammaSpace(c.b), c.a);
}
