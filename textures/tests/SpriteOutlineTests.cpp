/*
 * Draws small synthetic textures and checks the outlines, meshes and bounds that the sprite code
 * derives from their alpha. MakeTexture fills the pixels from a predicate, TraceSprite and
 * SpriteContourMesher::Run trace them, and PathArea and MeshArea reduce the results to numbers
 * that can be compared with geometry known beforehand. Edge cases seed the outputs with marker
 * values first, so an untouched output can be told from a rewritten one. Default polygons, quad
 * bounds and the matrix stack are checked without a texture.
 */
#include <gtest/gtest.h>

#include "core/Object.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/image/TextureFormat.h"
#include "textures/SpriteOutline.h"
#include "textures/Sprite.h"
#include "textures/Texture2D.h"
#include "textures/tests/TextureTestSupport.h"

#include <cmath>
#include <functional>
#include <memory>

namespace
{
    // A readable RGBA32 texture whose alpha is 255 where `solid` says so.
    TexturePtr MakeTexture(int w, int h, const std::function<bool(int, int)>& solid)
    {
        TexturePtr texture(CreateTexture2D());
        // EXPECT and not ASSERT, because a fatal googletest assertion needs a function returning
        // void.
        EXPECT_TRUE(texture->InitTexture(w, h, kTexFormatRGBA32, 0));
        UInt8* data = texture->GetRawImageData();
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
            {
                // Rows are tightly packed at four bytes a pixel: with w = 64, pixel (2, 1) starts
                // at (64 + 2) * 4 = 264. The cast makes the whole product size_t.
                UInt8* p = data + (size_t(y) * w + x) * 4;
                p[0] = 255;
                p[1] = p[2] = 0;
                p[3] = solid(x, y) ? 255 : 0;
            }
        return texture;
    }

    // Tests the pixel's centre, hence the half: for a disc centred on 32, pixels 31 and 32 both
    // lie 0.5 away, so the shape is symmetric.
    bool Disc(int x, int y, float cx, float cy, float r)
    {
        float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
        return dx * dx + dy * dy <= r * r;
    }

    // Shoelace sum over the closed path, the modulo joining the last point to the first. The
    // absolute value makes the winding irrelevant, and an empty path gives 0.
    double PathArea(const Polygon2D::Path& path)
    {
        double sum = 0;
        for (size_t i = 0; i < path.size(); i++)
        {
            const Vector2f& a = path[i];
            const Vector2f& b = path[(i + 1) % path.size()];
            sum += double(a.x) * b.y - double(a.y) * b.x;
        }
        return std::fabs(sum) / 2;
    }

    // Signed, unlike PathArea: a counter-clockwise triangle such as (0,0), (1,0), (0,1) adds +0.5
    // and a clockwise one subtracts, so the sign reveals the winding and triangles wound
    // differently would cancel out.
    double MeshArea(const std::vector<SpriteMeshVertex>& v, const std::vector<uint16_t>& idx)
    {
        double sum = 0;
        for (size_t t = 0; t + 2 < idx.size(); t += 3)
        {
            const SpriteMeshVertex& a = v[idx[t]];
            const SpriteMeshVertex& b = v[idx[t + 1]];
            const SpriteMeshVertex& c = v[idx[t + 2]];
            sum += 0.5 * ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x));
        }
        return sum;
    }
}

TEST(Polygon2D, DefaultSquareAndPathAssignment)
{
    Polygon2D polygon;
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    const Polygon2D::Path& square = polygon.GetPath(0);
    ASSERT_EQ(square.size(), 4u);
    EXPECT_EQ(square[0], Vector2f(-1, -1));
    EXPECT_EQ(square[1], Vector2f(-1, 1));
    EXPECT_EQ(square[2], Vector2f(1, 1));
    EXPECT_EQ(square[3], Vector2f(1, -1));

    Polygon2D::Path path;
    path.push_back(Vector2f(5, 6));
    polygon.Clear();
    polygon.AssignPath(0, path);
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    EXPECT_EQ(polygon.GetPath(0)[0], Vector2f(5, 6));

    // With two paths the valid indices are 0 and 1. Assigning to 3 must log and must not grow the
    // list.
    polygon.ResizePathList(2);
    ConsoleCapture console;
    polygon.AssignPath(3, path);
    EXPECT_EQ(console.CountMessage("Failed setting path. Index is out of bounds."), 1);
    EXPECT_EQ(polygon.GetPathCount(), 2u);
    EXPECT_TRUE(polygon.GetPath(1).empty());
}

TEST(SpriteOutline, QuadBoundsAtAPosition)
{
    SpriteOutlineRecord sprite;
    sprite.rect = Rectf(0, 0, 64, 32);
    sprite.pixelsToUnits = 100;
    AABB box = Sprite::QuadBoundsAt(sprite, 1, 2);
    EXPECT_FLOAT_EQ(box.GetCenter().x, 1);
    EXPECT_FLOAT_EQ(box.GetCenter().y, 2);
    EXPECT_FLOAT_EQ(box.GetCenter().z, 0);
    // Half the size in units: 64 / 100 / 2 = 0.32 across and 32 / 100 / 2 = 0.16 up.
    EXPECT_FLOAT_EQ(box.GetExtent().x, 0.32f);
    EXPECT_FLOAT_EQ(box.GetExtent().y, 0.16f);
    EXPECT_FLOAT_EQ(box.GetExtent().z, 0.1f);
    // The record's offset is in pixels and is subtracted from the position: 1 - 10 / 100 = 0.9 and
    // 2 + 20 / 100 = 2.2.
    sprite.offset = Vector2f(10, -20);
    EXPECT_FLOAT_EQ(Sprite::QuadBoundsAt(sprite, 1, 2).GetCenter().x, 0.9f);
    EXPECT_FLOAT_EQ(Sprite::QuadBoundsAt(sprite, 1, 2).GetCenter().y, 2.2f);
}

TEST(SpriteOutline, DiscTracesOnePathWhoseMeshCoversIt)
{
    TexturePtr texture = MakeTexture(64, 64, [](int x, int y) { return Disc(x, y, 32, 32, 20); });
    SpriteOutlineRecord sprite;
    sprite.rect = Rectf(0, 0, 64, 64);
    sprite.texture = PPtr<Texture2D>(texture.get());
    sprite.pixelsToUnits = 32;

    Polygon2D paths;
    paths.TraceSprite(sprite, Vector2f(0, 0), 0.25f, 200, true);
    ASSERT_EQ(paths.GetPathCount(), 1u);
    const double area = PathArea(paths.GetPath(0));
    // Radius 20 px grown by the extrusion and the offset, at 32 px per unit.
    EXPECT_GT(area, 3.14159 * (21.0 / 32) * (21.0 / 32));
    EXPECT_LT(area, 3.14159 * (24.0 / 32) * (24.0 / 32));

    std::vector<SpriteMeshVertex> vertices;
    std::vector<uint16_t> indices;
    Rectf bounds;
    // Uses the same detail settings as TraceSprite above, so the mesh area can be held against
    // that path's area.
    ASSERT_TRUE(SpriteContourMesher::Run(sprite.texture, 32, sprite.rect, sprite.offset, 0.25f, 200, true, 0, 1, nullptr, &vertices,
                                         &indices, &bounds));
    ASSERT_FALSE(indices.empty());
    // The indices are reversed: the triangles run clockwise in y-up sprite space.
    EXPECT_NEAR(-MeshArea(vertices, indices) / area, 1.0, 1e-3);
    for (const SpriteMeshVertex& v : vertices)
    {
        EXPECT_GE(v.u, 0.0f);
        EXPECT_LE(v.u, 1.0f);
        EXPECT_EQ(v.z, 0.0f);
        // Position and u must stay in step: x = -1 maps to 0, x = 0 to 0.5 and x = 1 to 1.
        EXPECT_NEAR(v.u, v.x / 2 + 0.5f, 1e-5);  // 64 px span 2 units
    }
    // The bounds are in pixels, not units: wider than the disc's 40 px diameter, and below twice
    // the 24 px radius allowed above.
    EXPECT_GT(bounds.width, 40);
    EXPECT_LT(bounds.width, 48);

    // An offset moves every point.
    Polygon2D moved;
    // This offset is in path units and is added, whereas the record's own offset in QuadBoundsAt
    // is in pixels and subtracted.
    moved.TraceSprite(sprite, Vector2f(1, 2), 0.25f, 200, true);
    ASSERT_EQ(moved.GetPathCount(), 1u);
    EXPECT_FLOAT_EQ(moved.GetPath(0)[0].x, paths.GetPath(0)[0].x + 1);
    EXPECT_FLOAT_EQ(moved.GetPath(0)[0].y, paths.GetPath(0)[0].y + 2);
}

TEST(SpriteOutline, SpacingIsCappedAt32)
{
    // One solid pixel with at least 47 empty ones on each side, so a spacing of 40 would still fit
    // and equal widths come from the cap, not from the texture's edge.
    TexturePtr texture = MakeTexture(96, 96, [](int x, int y) { return x == 48 && y == 48; });
    auto widthAt = [&](int spacing) {
        Rectf bounds;
        SpriteContourMesher::Run(PPtr<Texture2D>(texture.get()), 1, Rectf(0, 0, 96, 96), Vector2f(0, 0), 1.0f, 0, true, spacing, 1,
                                 nullptr, nullptr, nullptr, &bounds);
        return bounds.width;
    };
    EXPECT_EQ(widthAt(40), widthAt(32));
    EXPECT_LT(widthAt(20), widthAt(32));
    // A spacing of 0 gives the same bounds as 1.
    EXPECT_EQ(widthAt(0), widthAt(1));
}

TEST(SpriteOutline, RectsReachingOutsideAreClippedAndEmptyCropsGiveNothing)
{
    TexturePtr texture = MakeTexture(32, 32, [](int x, int y) { return x < 16 && y < 16; });
    PPtr<Texture2D> ref(texture.get());

    // Starting before the texture: read from 0, never before it.
    Polygon2D paths;
    Rectf bounds;
    // The rect spans -10 to 20 on both axes. Clipped to 0 to 20 it still holds the whole 16 px
    // solid square, hence one path.
    ASSERT_TRUE(SpriteContourMesher::Run(ref, 1, Rectf(-10, -10, 30, 30), Vector2f(0, 0), 1.0f, 0, true, 0, 1, &paths, nullptr, nullptr,
                                         &bounds));
    EXPECT_EQ(paths.GetPathCount(), 1u);

    // Entirely outside: no outline, vertices untouched, bounds of the (empty) crop.
    std::vector<SpriteMeshVertex> vertices{{1, 2, 3, 4, 5}};
    std::vector<uint16_t> indices{0, 0, 0};
    // paths still holds the outline from the call above, so a count of 0 shows that it was
    // emptied, while the vertices and indices keep their markers. An empty crop still counts as
    // success.
    ASSERT_TRUE(SpriteContourMesher::Run(ref, 1, Rectf(40, 40, 10, 10), Vector2f(0, 0), 1.0f, 0, true, 0, 1, &paths, &vertices, &indices,
                                         &bounds));
    EXPECT_EQ(paths.GetPathCount(), 0u);
    EXPECT_EQ(vertices.size(), 1u);
    EXPECT_EQ(indices.size(), 3u);
    EXPECT_EQ(bounds, Rectf(0, 0, 0, 0));

    // No texture: false, paths left as they are.
    Polygon2D untouched;
    EXPECT_FALSE(SpriteContourMesher::Run(PPtr<Texture2D>(), 1, Rectf(0, 0, 8, 8), Vector2f(0, 0), 1.0f, 0, true, 0, 1, &untouched,
                                          nullptr, nullptr, nullptr));
    // A new Polygon2D starts with its default square, so a count of 1 means Run returned before
    // clearing it.
    EXPECT_EQ(untouched.GetPathCount(), 1u);
}

TEST(SpriteOutline, MeshesBeyondSixteenBitIndicesLeaveTheMeshUntouched)
{
    // Many small separate blobs: more outline vertices than 16-bit indices reach.
    TexturePtr texture = MakeTexture(800, 800, [](int x, int y) { return x % 6 == 1 && y % 6 == 1; });
    std::vector<SpriteMeshVertex> vertices{{1, 2, 3, 4, 5}};
    std::vector<uint16_t> indices{0, 0, 0};
    ConsoleCapture console;
    // Columns 1, 7, ... 799 make 134 per row, so 134 * 134 = 17956 blobs; at four corners each
    // that is 71824 vertices. Run still returns true, so the overflow shows only in the message
    // and the unchanged arrays.
    ASSERT_TRUE(SpriteContourMesher::Run(PPtr<Texture2D>(texture.get()), 1, Rectf(0, 0, 800, 800), Vector2f(0, 0), 1.0f, 0, false, 0, 1,
                                         nullptr, &vertices, &indices, nullptr));
    EXPECT_EQ(console.CountMessage("Sprite outline mesh needs more than 65535 vertices; the mesh is left unchanged."), 1);
    EXPECT_EQ(vertices.size(), 1u);
    EXPECT_EQ(indices.size(), 3u);
}

TEST(MatrixDepthStack, StartsAtDepthOneWithIdentity)
{
    MatrixDepthStack stack;
    // The depth starts at 1, not 0, with the identity already in the first entry.
    EXPECT_EQ(stack.depth, 1);
    Matrix4x4f identity;
    identity.SetIdentity();
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(stack.entries[0].m_Data[i], identity.m_Data[i]);
}
