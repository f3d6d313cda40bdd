/*
 * Finds the cell of a probe mesh that holds a position and blends the coefficients of its corner
 * probes. Interpolate starts from a hinted or cached cell, WalkToTetrahedron steps from neighbour
 * to neighbour until the weights are non-negative or it has to stop, and BlendCoefficients sums
 * the probes with those weights. Cells whose fourth index is negative lie outside the hull, and
 * their weights come from solving a cubic or quadratic for the height above the hull triangle. The
 * mesh is only read; the state carried between calls is the caller's hint and cache.
 */
#include "render/lights/LightProbes.h"

#include <cmath>
#include <cstring>

const LightProbes* GetLightProbes()
{
    return nullptr;
}

// Returns a real root of x^3 + a x^2 + b x + c. Substituting x = t - v removes the square term and
// leaves t^3 + 3ut + 2q = 0, whose discriminant d picks the method. For a = b = 0 and c = -8, q is
// -4, d is 16 and w is 2, which is the root.
double SolveLightProbeCubic(double a, double b, double c)
{
    const double v = a / 3.0;
    const double u = b / 3.0 - v * v;
    const double q = v * v * v - v * b / 2.0 + c / 2.0;
    const double d = u * u * u + q * q;
    if (d >= 0.0)
    {
        const double root = std::sqrt(d);
        double w = std::cbrt(root - q);
        // When √D - q is 0, u is 0 too and u / w would be 0/0: the other cube root gives the real
        // root with u / w = 0.
        if (w == 0.0)
            return -v + std::cbrt(-q - root);
        return -v - u / w + w;
    }
    // Here d < 0, so u is negative, the square root is real and -q / r lies within -1..1. Of the
    // three real roots this gives the largest: x^3 - 3x yields 2 * cos(30 degrees), about 1.732.
    const double r = std::sqrt(-u * u * u);
    const double phi = std::acos(-q / r);
    const double k = std::cbrt(r);
    return (k - u / k) * std::cos(phi / 3.0) - v;
}

float SolveLightProbeQuadratic(float a, float b, float c)
{
    // A tiny a would blow up the division below, so the equation is treated as linear.
    if (std::fabs(a) < 1e-5f)
        return std::fabs(b) > 1e-5f ? -c / b : b;
    const float d = b * b - 4.0f * a * c;
    return d >= 0.0f ? (std::sqrt(d) - b) * 0.5f / a : b;
}

void LightProbes::OuterCellCoordinates(const Vector3f& p, int cell, float coordinates[4], float& height) const
{
    const LightProbeTetrahedron& t = tetrahedra[cell];
    const Vector3f& h0 = positions[t.indices[0]];
    const Vector3f& h1 = positions[t.indices[1]];
    const Vector3f& h2 = positions[t.indices[2]];
    const float s = Dot(p - h0, Cross(h2 - h0, h1 - h0));
    // The point is on the inner side of the hull triangle. Making only the fourth weight negative
    // sends the walk through face 3.
    if (s < 0.0f)
    {
        height = s;
        coordinates[0] = coordinates[1] = coordinates[2] = 0.0f;
        coordinates[3] = -1.0f;
        return;
    }
    const float* m = t.matrix;
    // The matrix holds three rows of four values stored by column; it turns the position into the
    // coefficients of the equation for h.
    const float a = m[0] * p.x + m[3] * p.y + m[6] * p.z + m[9];
    const float b = m[1] * p.x + m[4] * p.y + m[7] * p.z + m[10];
    const float c = m[2] * p.x + m[5] * p.y + m[8] * p.z + m[11];
    const float h = t.indices[3] == -1 ? (float)SolveLightProbeCubic(a, b, c) : SolveLightProbeQuadratic(a, b, c);
    height = h;

    // Moves the triangle's corners along their hull rays by h, to the height of the point, where
    // plain triangle weights apply.
    const Vector3f l0 = h0 + hullRays[t.indices[0]] * h;
    const Vector3f l1 = h1 + hullRays[t.indices[1]] * h;
    const Vector3f l2 = h2 + hullRays[t.indices[2]] * h;
    const Vector3f n = Cross(l1 - l0, l2 - l0);
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // The two axes kept, in cyclic order after the dropped one, so that the 2D cross products
    // share the sign of the dropped normal component.
    int u, v;
    float normal;
    // Dropping the axis with the largest normal component keeps the divisor below as far from 0 as
    // possible.
    if (ax >= ay && ax >= az)
        u = 1, v = 2, normal = n.x;
    else if (ay >= ax && ay >= az)
        u = 2, v = 0, normal = n.y;
    else
        u = 0, v = 1, normal = n.z;
    auto cross2 = [u, v](const Vector3f& e, const Vector3f& f) { return e[u] * f[v] - e[v] * f[u]; };
    const float w0 = cross2(l1 - p, l2 - p) / normal;
    const float w1 = cross2(l2 - p, l0 - p) / normal;
    coordinates[0] = w0;
    coordinates[1] = w1;
    coordinates[2] = 1.0f - w0 - w1;
    coordinates[3] = 0.0f;
}

void LightProbes::TetrahedronCoordinates(const Vector3f& p, int cell, float coordinates[4], float& height) const
{
    const LightProbeTetrahedron& t = tetrahedra[cell];
    if (t.indices[3] < 0)
    {
        OuterCellCoordinates(p, cell, coordinates, height);
        return;
    }
    // The matrix is relative to the fourth corner: at that corner d is 0 and the weights are 0, 0,
    // 0, 1. The height is written only for outer cells.
    const Vector3f d = p - positions[t.indices[3]];
    const float* m = t.matrix;
    coordinates[0] = m[0] * d.x + m[3] * d.y + m[6] * d.z;
    coordinates[1] = m[1] * d.x + m[4] * d.y + m[7] * d.z;
    coordinates[2] = m[2] * d.x + m[5] * d.y + m[8] * d.z;
    coordinates[3] = 1.0f - coordinates[0] - coordinates[1] - coordinates[2];
}

void LightProbes::WalkToTetrahedron(const Vector3f& p, int& index, float coordinates[4], float& height,
                                    int& steps) const
{
    const int count = (int)tetrahedra.size();
    if (index < 0 || index >= count)
        index = 0;
    int previous = -1, beforePrevious = -1;
    steps = 0;
    // The number of cells bounds the walk, so a cycle among neighbours cannot loop forever.
    for (int step = 0; step < count; ++step)
    {
        TetrahedronCoordinates(p, index, coordinates, height);
        ++steps;
        if (coordinates[0] >= 0.0f && coordinates[1] >= 0.0f && coordinates[2] >= 0.0f && coordinates[3] >= 0.0f)
            break;
        // Back in the cell of two steps ago: the walk is bouncing between two cells, as rounding
        // on a shared face can cause. The weights have just been computed for this cell, so it can
        // stop here.
        if (index == beforePrevious)
            break;
        int face;
        const float* c = coordinates;
        // Leaves through the face opposite the smallest weight. On a tie the later index wins:
        // -0.2, -0.2, 0.7, 0.7 picks face 1.
        if (c[0] < c[1] && c[0] < c[2] && c[0] < c[3])
            face = 0;
        else if (c[1] < c[2] && c[1] < c[3])
            face = 1;
        else if (c[2] < c[3])
            face = 2;
        else
            face = 3;
        const int next = tetrahedra[index].neighbors[face];
        if (next < 0 || next >= count)
            break;
        beforePrevious = previous;
        previous = index;
        index = next;
    }
}

void LightProbes::BlendCoefficients(int cell, const float coordinates[4], float out[kLightProbeCoefficientCount]) const
{
    const LightProbeTetrahedron& t = tetrahedra[cell];
    // An outer cell's fourth index is a negative marker, not a probe, and must not be used to
    // index coefficients.
    const int corners = t.indices[3] < 0 ? 3 : 4;
    for (int i = 0; i < corners; ++i)
    {
        const float* source = &coefficients[(size_t)t.indices[i] * kLightProbeCoefficientCount];
        // Adds to out, so the caller has to zero it first, as Interpolate does.
        for (int j = 0; j < kLightProbeCoefficientCount; ++j)
            out[j] += coordinates[i] * source[j];
    }
}

void LightProbes::Interpolate(const Vector3f& position, int* rendererCache, float out[kLightProbeCoefficientCount],
                              int& hint, float coordinates[4], float& extra) const
{
    std::memset(out, 0, sizeof(float) * kLightProbeCoefficientCount);
    extra = 0.0f;
    const int count = (int)tetrahedra.size();
    if (count == 0)
    {
        hint = -1;
        coordinates[0] = coordinates[1] = coordinates[2] = coordinates[3] = 0.0f;
        return;
    }
    // A usable hint takes precedence over the cache. If the cached index is out of range too, the
    // walk starts at cell 0.
    if ((hint < 0 || hint >= count) && rendererCache != nullptr)
        hint = *rendererCache;
    int steps = 0;
    WalkToTetrahedron(position, hint, coordinates, extra, steps);
    if (hint >= 0 && hint < count)
    {
        // Stores the cell so that the next lookup, likely close by, needs few steps.
        if (rendererCache != nullptr)
            *rendererCache = hint;
        BlendCoefficients(hint, coordinates, out);
    }
}
