#pragma once

#include <cstddef>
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

// DetailDatabase::IsPatchUsable with the database's samples a side and prototype count taken once:
// a patch is usable when it has counts, samples² of them for each of its layers, and every layer
// names a prototype.
struct DetailPatchShape
{
    DetailPatchShape(int patchSamples, size_t prototypeCount)
        : m_PerLayer(patchSamples > 0 ? (unsigned long long)patchSamples * (unsigned long long)patchSamples : 0),
          m_Prototypes(prototypeCount)
    {
    }
    template <class Patch>
    bool Usable(const Patch& patch) const
    {
        if (patch.numberOfObjects.empty() || m_PerLayer == 0)
            return false;
        // Samples² fits 64 bits; a product of it and the layers past 64 bits exceeds any count.
        unsigned long long expected = 0;
        if (__builtin_mul_overflow(m_PerLayer, (unsigned long long)patch.layerIndices.size(), &expected) ||
            (unsigned long long)patch.numberOfObjects.size() != expected)
            return false;
        for (const uint8_t layer : patch.layerIndices)
            if (layer >= m_Prototypes)
                return false;
        return true;
    }

private:
    unsigned long long m_PerLayer;
    size_t m_Prototypes;
};
