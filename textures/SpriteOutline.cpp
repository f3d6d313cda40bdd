// Sprite bounds, sprite outlines and sprite outline meshes, the 2D path list and the matrix stack.
#include "textures/SpriteOutline.h"
#include "textures/Sprite.h"

#include "foundation/Log.h"
#include "foundation/OutlineSet.h"
#include "gfx/image/ImageBuffer.h"
#include "gfx/image/TextureFormat.h"
#include "textures/Texture2D.h"

#include <algorithm>
#include <cmath>

// ---- Polygon2D ----

Polygon2D::Polygon2D()
{
    MakeDefaultSquare();
}

// The corners run clockwise with y up, and the path is left open: the closing edge from (1, -1)
// back to (-1, -1) is implied, not stored as a fifth point.
void Polygon2D::MakeDefaultSquare()
{
    const Vector2f square[4] = {Vector2f(-1, -1), Vector2f(-1, 1), Vector2f(1, 1), Vector2f(1, -1)};
    AssignSinglePath(square, 4);
}

// The old paths are destroyed before the copy, so `points` must not point into this polygon's own
// path list.
void Polygon2D::AssignSinglePath(const Vector2f* points, size_t count)
{
    m_Paths.clear();
    m_Paths.emplace_back(kMemDynamicArray);
    m_Paths[0].assign(points, points + count);
}

// Paths below both the old and the new count keep their points; a longer list gains empty paths at
// its end.
void Polygon2D::ResizePathList(size_t count)
{
    while (m_Paths.size() > count)
        m_Paths.pop_back();
    while (m_Paths.size() < count)
        m_Paths.emplace_back(kMemDynamicArray);
}

// The list does not grow for an index above 0, so a caller with several paths calls ResizePathList
// first, as SpriteContourMesher::Run does.
void Polygon2D::AssignPath(size_t index, const Path& path)
{
    if (index == 0 && m_Paths.empty())
        m_Paths.emplace_back(kMemDynamicArray);
    else if (index >= m_Paths.size())
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }
    m_Paths[index].assign(path.begin(), path.end());
}

void Polygon2D::TraceSprite(const SpriteOutlineRecord& sprite, const Vector2f& offset, float detail, uint8_t alphaTolerance,
                            bool holeDetection)
{
    // Cleared up front so that an outline call that writes nothing leaves an empty list and not
    // the previous shape.
    m_Paths.clear();
    Sprite::TraceOutline(sprite, detail, alphaTolerance, holeDetection, *this, 0);
    if (offset.x == 0 && offset.y == 0)
        return;
    for (Path& path : m_Paths)
        for (Vector2f& p : path)
            p = p + offset;
}

namespace
{
    // Copies the w x h block at (x0, y0) of mip 0 as RGBA32 into `out`. An uncompressed texture is
    // read through a view of the block's rows only; a compressed one is decoded whole first. False
    // when the texture holds no pixels (not readable), `out` then stays transparent.
    bool ReadBlockAsRGBA32(const Texture2D& texture, int x0, int y0, int w, int h, std::vector<UInt8>& out)
    {
        // Zero-filled before any early exit, so a failed read still leaves w * h pixels with alpha
        // 0.
        out.assign(size_t(w) * size_t(h) * 4, 0);
        const int format = texture.GetTextureFormat();
        ImageView level;
        if (!IsBlockCompressedFormat(format) && texture.GetMipImageView(level, 0, 0) && !level.IsEmpty())
        {
            const int pixelBytes = TextureFormatPixelBytes(format);
            // Addresses the block's first pixel in the level: with 256-byte rows and 4-byte
            // pixels, block (8, 2) starts at byte 2 * 256 + 8 * 4 = 544. A block-compressed format
            // has no such per-pixel address, hence the format check above.
            UInt8* first = level.data + size_t(y0) * size_t(level.rowBytes) + size_t(x0) * size_t(pixelBytes);
            // The view keeps the level's row stride, not w * pixelBytes, so that stepping down a
            // row lands in the next texture row.
            ImageView block(w, h, level.rowBytes, format, first);
            BlitImage(ImageView(w, h, w * 4, kTexFormatRGBA32, out.data()), block, 0);
            return true;
        }
        const int dataW = texture.PixelDataWidth();
        const int dataH = texture.PixelDataHeight();
        std::vector<UInt8> whole(size_t(dataW) * size_t(dataH) * 4);
        if (whole.empty() || !texture.ReadLevelAsRGBA32(0, whole.data()))
            return false;
        for (int y = 0; y < h; y++)
            std::copy_n(&whole[(size_t(y0 + y) * dataW + x0) * 4], size_t(w) * 4, &out[size_t(y) * w * 4]);
        return true;
    }
}

// Traces the outline in pixels of the clipped block, then converts it for each output the caller
// passed. Every output pointer may be null; the mesh needs both `vertices` and `indices`.
bool SpriteContourMesher::Run(const PPtr<Texture2D>& textureRef, float pixelsToUnits, const Rectf& rect, const Vector2f& offset,
                              float detail, int alphaTolerance, bool holeDetection, int spacing, int mode, Polygon2D* paths,
                              std::vector<SpriteMeshVertex>* vertices, std::vector<uint16_t>* indices, Rectf* outlineBounds)
{
    Texture2D* texture = textureRef.Dereference();
    if (!texture)
        return false;
    const int texW = texture->GetGLWidth();
    const int texH = texture->GetGLHeight();

    // The rect's pixels, clipped to the texture on every side (and to the pixels it holds).
    const int x0 = std::max(0, int(std::floor(rect.x)));
    const int y0 = std::max(0, int(std::floor(rect.y)));
    // The upper edge is rounded up and the lower one down, so partly covered pixels count: x 10.5
    // with width 20 covers columns 10 to 30, w = 21. The clip to the pixel data keeps the block
    // read inside mip 0.
    const int x1 = std::min({int(std::ceil(rect.x + rect.width)), texW, texture->PixelDataWidth()});
    const int y1 = std::min({int(std::ceil(rect.y + rect.height)), texH, texture->PixelDataHeight()});
    const int w = std::max(0, x1 - x0);
    const int h = std::max(0, y1 - y0);

    // Stays empty for a rect that lies outside the texture. The steps below still run then: the
    // path list shrinks to nothing and the mesh is not touched.
    OutlineSet set;
    if (w > 0 && h > 0)
    {
        std::vector<UInt8> pixels;
        ReadBlockAsRGBA32(*texture, x0, y0, w, h, pixels);
        // Detail is turned round into a tolerance: 0.25 gives 0.75, and 1 or more gives 0. A
        // negative detail is passed on unchanged.
        const float tolerance = detail >= 0 ? 1.0f - std::min(detail, 1.0f) : detail;
        // Spacing 0 becomes 1 and 50 becomes 32. The unsigned cast makes a negative spacing huge,
        // so it also ends at 32.
        const int extrude = spacing == 0 ? 1 : int(std::min(unsigned(spacing), 32u));
        GenerateOutlines(set, pixels.data(), w, h, tolerance, uint32_t(alphaTolerance), holeDetection ? 1 : 0, extrude, 1.0f, mode);
    }

    const float ax = float(w) * 0.5f + offset.x - (rect.x - float(x0));
    const float ay = float(h) * 0.5f + offset.y - (rect.y - float(y0));
    // Points become units relative to the pivot. For a 64 pixel wide rect on whole pixels, with
    // offset 0 and 100 pixels per unit, x = 64 becomes (64 - 32) / 100 = 0.32. pixelsToUnits must
    // not be 0.
    const float s = 1.0f / pixelsToUnits;

    if (paths)
    {
        // Sized first, because AssignPath refuses an index past the list.
        paths->ResizePathList(set.outlines.size());
        for (size_t i = 0; i < set.outlines.size(); i++)
        {
            Polygon2D::Path path(kMemDynamicArray);
            for (const OutlinePoint& p : set.outlines[i].points)
                path.push_back(Vector2f((p.x - ax) * s, (p.y - ay) * s));
            paths->AssignPath(i, path);
        }
    }

    if (vertices && indices)
    {
        std::vector<Vector2f> points;
        std::vector<int32_t> triangles;
        TriangulateOutlines(set, points, triangles);
        if (!triangles.empty())
        {
            // Checked before either vector is cleared, so the caller's old mesh survives. At 65535
            // points the highest index is 65534, which fits uint16_t.
            if (points.size() > 65535)
            {
                ErrorString("Sprite outline mesh needs more than 65535 vertices; the mesh is left unchanged.");
            }
            else
            {
                vertices->clear();
                indices->clear();
                // Walking the whole list backwards flips each triangle's winding and keeps its
                // three indices together: 0 1 2, 0 2 3 becomes 3 2 0, 2 1 0.
                for (auto it = triangles.rbegin(); it != triangles.rend(); ++it)
                    indices->push_back(uint16_t(*it));
                for (const Vector2f& p : points)
                    vertices->push_back({(p.x - ax) * s, (p.y - ay) * s, 0.0f, (p.x + rect.x) / float(texW), (p.y + rect.y) / float(texH)});
            }
        }
    }

    // These bounds are in pixels of the block, unlike the paths and vertices, which are in units.
    // Without an outline they cover the whole block.
    if (outlineBounds)
    {
        float r[4];
        if (GetOutlinesBounds(set, r))
            *outlineBounds = Rectf(r[0], r[1], r[2], r[3]);
        else
            *outlineBounds = Rectf(0, 0, float(w), float(h));
    }
    return true;
}

// ---- the matrix stack ----

MatrixDepthStack::MatrixDepthStack() : depth(1)
{
    entries[0].SetIdentity();
}
