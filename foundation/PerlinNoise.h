#pragma once

// Improved Perlin noise in the plane z = 0, taken on |x| and |y| (so the noise is mirror-symmetric
// about both axes). Zero at integer lattice points; 0 for infinite or NaN input. Pure; any thread.
float PerlinNoise2D(float x, float y);
