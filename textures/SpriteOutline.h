#pragma once
// Geometry of a sprite (a rectangle of a texture with a pivot offset and a pixels-to-units scale):
// the outline of its opaque pixels as closed 2D paths and a triangle mesh of that outline (the
// sprite asset's own box and outline calls are in Sprite.h). Polygon2D is the path list a 2D
// polygon shape keeps; MatrixDepthStack a small fixed stack of matrices.
#include "core/PPtr.h"
#include "foundation/DynamicArray.h"
#include "foundation/math/AABB.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Rect.h"
#include "foundation/math/Vector2.h"

#include <cstdint>
#include <vector>

class Texture2D;

// The fields of a sprite that outlines and bounds read.
struct SpriteOutlineRecord
{
    Rectf rect;                   // in texture pixels
    Vector2f offset;              // pivot relative to the rect's centre, in pixels
    PPtr<Texture2D> texture;
    float pixelsToUnits = 100.0f;
    int32_t outlineSpacing = 0;
};

// One sprite mesh vertex: position (z is 0) and texture coordinate, 20 bytes.
struct SpriteMeshVertex
{
    float x, y, z;
    float u, v;
};
static_assert(sizeof(SpriteMeshVertex) == 20, "sprite mesh vertices are 20 bytes");

class Polygon2D
{
public:
    using Path = dynamic_array<Vector2f>;

    // One path: the square (-1, -1), (-1, 1), (1, 1), (1, -1).
    Polygon2D();
    void MakeDefaultSquare();

    void AssignSinglePath(const Vector2f* points, size_t count);
    void ResizePathList(size_t count);
    // Index 0 of an empty list makes the first path; an index past the list is refused with an error.
    void AssignPath(size_t index, const Path& path);
    // Replaces every path by the sprite's outline (its own texture, spacing 0), then moves every
    // point by `offset` unless it is (0, 0).
    void TraceSprite(const SpriteOutlineRecord& sprite, const Vector2f& offset, float detail, uint8_t alphaTolerance, bool holeDetection);

    size_t GetPathCount() const { return m_Paths.size(); }
    const Path& GetPath(size_t i) const { return m_Paths[i]; }
    Path& GetPath(size_t i) { return m_Paths[i]; }
    void Clear() { m_Paths.clear(); }

private:
    std::vector<Path> m_Paths;
};

namespace SpriteContourMesher
{
    // The core of every outline and mesh request. False when the texture reference resolves to
    // nothing. Only the rect's rows of the texture are read. A mesh of more than 65,535 vertices
    // cannot be indexed by 16 bits: vertices and indices are left as they were, with an error.
    bool Run(const PPtr<Texture2D>& texture, float pixelsToUnits, const Rectf& rect, const Vector2f& offset, float detail,
             int alphaTolerance, bool holeDetection, int spacing, int mode, Polygon2D* paths,
             std::vector<SpriteMeshVertex>* vertices, std::vector<uint16_t>* indices, Rectf* outlineBounds);
}

// 16 matrices and a depth; a new stack has depth 1 with identity in entry 0.
struct MatrixDepthStack
{
    Matrix4x4f entries[16];
    int32_t depth;

    MatrixDepthStack();
};
