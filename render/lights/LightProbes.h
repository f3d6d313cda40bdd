#pragma once

#include "foundation/DynamicArray.h"
#include "foundation/math/Vector3.h"

// Baked lighting at probe points as nine RGB spherical-harmonics coefficients per probe, blended
// at any point through a tetrahedral mesh of the probes. Outside the probes' hull, open cells
// extend each hull triangle to infinity along per-probe rays; there the weights come from the
// height at which a lifted copy of the triangle passes through the point. No class loads probe
// data in this player (GetLightProbes answers none); the data come from whoever fills the arrays.

enum
{
    kLightProbeCoefficientCount = 27,  // coefficient-major RGB: coefficient k at 3k, 3k+1, 3k+2
};

struct LightProbeTetrahedron
{
    // Probe indices of the corners. An outer cell has three; its fourth is negative: -1 solves a
    // cubic for the height, any other negative value a quadratic.
    int indices[4];
    // The cell across the face opposite corner i.
    int neighbors[4];
    // Inner cell: a column-major 3×3 M with (c0, c1, c2) = M × (p - position of corner 3).
    // Outer cell: a column-major 3×4 M with the solve's (A, B, C) = M × (p, 1).
    float matrix[12];
};

struct LightProbes
{
    dynamic_array<Vector3f> positions;
    dynamic_array<float> coefficients;  // 27 per probe
    dynamic_array<LightProbeTetrahedron> tetrahedra;
    dynamic_array<Vector3f> hullRays;    // one per probe

    // Adds the 27 coefficients at `position` to nothing: `out` is zeroed first. With no
    // tetrahedra: hint -1, coordinates 0. Otherwise a hint outside the cells starts the walk at
    // *rendererCache when one is given (else at cell 0); the cell the walk ends in is stored in
    // the hint and the cache. `extra` receives the solved height of an outer cell.
    void Interpolate(const Vector3f& position, int* rendererCache, float out[kLightProbeCoefficientCount],
                     int& hint, float coordinates[4], float& extra) const;

    // Walks from `index` towards the cell holding the point, at most one step per cell; stops
    // inside a cell (all coordinates ≥ 0) or when it would go back to the cell of two steps
    // before. The last cell and its coordinates are the answer either way.
    void WalkToTetrahedron(const Vector3f& position, int& index, float coordinates[4], float& height,
                           int& steps) const;
    void TetrahedronCoordinates(const Vector3f& position, int cell, float coordinates[4], float& height) const;
    void OuterCellCoordinates(const Vector3f& position, int cell, float coordinates[4], float& height) const;
    // out[j] += c_i × coefficient j of corner i, over the cell's corners.
    void BlendCoefficients(int cell, const float coordinates[4], float out[kLightProbeCoefficientCount]) const;
};

// The light probes of the level's lightmap settings: always none in this player.
const LightProbes* GetLightProbes();

// The real root the outer cells use of t³ + A t² + B t + C = 0, in double precision.
double SolveLightProbeCubic(double a, double b, double c);
// The root of A t² + B t + C = 0 the outer cells use, in single precision.
float SolveLightProbeQuadratic(float a, float b, float c);
