#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/math/ColorRGBA.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Vector2.h"
#include "foundation/math/Vector3.h"
#include "foundation/math/Vector4.h"

class ParticleBuffer;
struct ParticleRenderValues;

// One corner of a particle quad as written into the dynamic buffer (channel mask 47: position,
// normal, colour, uv, tangent): position in view space, the uv of the sheet frame shown, and in
// the tangent the same corner's uv in the next frame with the blend fraction between the two.
struct ParticleQuadVertex
{
    Vector3f position;
    Vector3f normal;
    PackedColorRGBA color;
    Vector2f uv;
    Vector4f tangent;
};
static_assert(sizeof(ParticleQuadVertex) == 52, "a quad vertex is 52 bytes");

constexpr uint32_t kParticleQuadChannelMask = 47;
// The salt of a particle's mesh choice in mesh mode.
constexpr uint32_t kParticleMeshSalt = 0xBC524E5Fu;

// The uv rectangle of one texture-sheet frame: frame 0 is the top-left tile, frames run to the
// right and then down a row.
struct ParticleSheetTile
{
    float uMin, uMax, vMin, vMax;
};
ParticleSheetTile GetParticleSheetTile(uint32_t frame, int tilesX, float invTilesX, float invTilesY);

// A sheet frame value in [0, 1) as the frame shown, the frame after it (the frame after the last
// is frame 0, as a repeating texture samples) and the blend fraction between the two.
struct ParticleSheetFrame
{
    uint32_t frame;
    uint32_t next;
    float blend;
};
ParticleSheetFrame GetParticleSheetFrame(float value, float tileCount);

// The mesh of a particle whose random value is x among `count` meshes: the first m with
// m / count <= x <= (m + 1) / count.
int PickParticleMesh(float x, int count);

// Reorders the particles (and, with values, their colours, sizes and frames alongside) by the
// sort mode: 1 far to near along the sort matrix's view direction, 2 youngest first, 3 oldest
// first. Keys are 32-bit integers (x 40000); the order of equal keys is not defined.
void SortParticles(const Matrix4x4f& sortMatrix, ParticleBuffer& particles, int sortMode,
                   ParticleRenderValues* values);
