#pragma once

#include <cstring>

// The value types the device interface speaks in come from the engine's maths library; the device
// adds the one product it needs on its own terms.

#include "foundation/math/ColorRGBA.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Vector3.h"
#include "foundation/math/Vector4.h"

// out = lhs × rhs (rhs acts first); out may not alias either input.
inline void GfxMultiplyMatrices(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out.Get(r, c) = lhs.Get(r, 0) * rhs.Get(0, c) + lhs.Get(r, 1) * rhs.Get(1, c) +
                            lhs.Get(r, 2) * rhs.Get(2, c) + lhs.Get(r, 3) * rhs.Get(3, c);
}
