#pragma once

#include <cstdint>

#include "foundation/math/ColorRGBA.h"

// Most vertices one detail patch mesh holds; objects past it are left out.
constexpr int kDetailPatchVertexLimit = 50000;

// Objects a detail sample of count n gets at the density (0..1): n × density rounded by the 8 × 8
// ordered-dither entry of sample column k and row j, so fractional densities thin a patch evenly.
int DetailObjectCount(int n, float density, int k, int j);

// Each byte of each of the count prototype colours scaled by the instance colour's byte
// (((instance + 1) × prototype) >> 8), alpha included.
void ModulateColors(const PackedColorRGBA* prototypeColors, PackedColorRGBA instance, int count,
                    PackedColorRGBA* out);
