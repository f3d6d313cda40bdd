#pragma once

// Improved Perlin noise in the plane z = 0, taken on |x| and |y| (so the noise is mirror-symmetric
// about both axes). Zero at integer lattice points; 0 for infinite or NaN input. Pure; any thread.
float PerlinNoise2D(float x, float y);

// PerlinNoise2D(x[i], y[i]) into out[i] for i below count, to the bit; four at a time where all
// four pairs are below 2^23 in magnitude (the lattice cell then comes from one truncating
// conversion), one at a time otherwise.
void PerlinNoise2DBatch(const float* x, const float* y, int count, float* out);
