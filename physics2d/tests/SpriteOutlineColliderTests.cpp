// A polygon collider added beside a sprite renderer takes the outline of the sprite's opaque pixels;
// without a traceable sprite it falls back to its pentagon.
#include <cmath>

#include "gfx/image/TextureFormat.h"
#include "textures/Sprite.h"
#include "textures/Texture2D.h"
#include "physics2d/tests/Physics2DTestScene.h"
#include "render/renderers/SpriteRenderer.h"

namespace
{
typedef Physics2DScene SpriteOutlineCollider;

// A 32 x 32 texture, opaque in the 16 x 8 block at (8, 4): below the centre, wider than high.
Texture2D* BlockTexture()
{
    Texture2D* texture = CreateTexture2D();
    EXPECT_TRUE(texture->InitTexture(32, 32, kTexFormatRGBA32, 0));
    UInt8* data = texture->GetRawImageData();
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
        {
            UInt8* p = data + (size_t(y) * 32 + x) * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = (x >= 8 && x < 24 && y >= 4 && y < 12) ? 255 : 0;
        }
    return texture;
}

double Area(const std::vector<Vector2f>& path)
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

TEST_F(SpriteOutlineCollider, ResetTracesTheShownSpriteElseMakesThePentagon)
{
    Texture2D* texture = BlockTexture();
    m_Objects.push_back(texture);
    auto newSprite = [&](bool withTexture) {
        Sprite* sprite = static_cast<Sprite*>(CreateObjectOfClass(Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_NE(sprite, nullptr) << "the sprite class is registered";
        m_Objects.push_back(sprite);
        SpriteOutlineRecord record;
        record.rect = Rectf(0, 0, 32, 32);
        record.pixelsToUnits = 16;
        if (withTexture)
            record.texture = PPtr<Texture2D>(texture);
        sprite->SetOutlineRecord(record);
        return sprite;
    };
    struct Case
    {
        const char* what;
        bool withSprite, withTexture, traced;
    };
    const Case cases[] = {
        {"a sprite with opaque pixels", true, true, true},
        {"a sprite without a texture", true, false, false},
        {"a sprite renderer without a sprite", false, false, false},
    };
    for (const Case& c : cases)
    {
        Quarn::GameObject* shown = Make(Vector3f(0, 0, 0), {"SpriteRenderer"});
        SpriteRenderer* renderer = Get<SpriteRenderer>(shown);
        ASSERT_NE(renderer, nullptr) << "the sprite renderer class is registered";
        if (c.withSprite)
            renderer->SetSprite(PPtr<Sprite>(newSprite(c.withTexture)));
        PolygonCollider2D* collider =
            static_cast<PolygonCollider2D*>(AddComponentToGameObject(*shown, PolygonCollider2D::kClassID, nullptr, nullptr));
        ASSERT_NE(collider, nullptr) << c.what;
        const PolygonPaths2D& polygon = collider->GetPolygon();
        ASSERT_EQ(polygon.paths.size(), 1u) << c.what;
        const std::vector<Vector2f>& path = polygon.paths[0];
        if (c.traced)
        {
            // The block spans x -0.5 .. 0.5 and y -0.75 .. -0.25 around the sprite's centre (16 px
            // a unit); the outline encloses it, grown by the tracer's extrusion (two pixels).
            const float grown = 2.0f / 16 + 1e-4f;
            EXPECT_GE(path.size(), 4u) << c.what;
            for (const Vector2f& p : path)
            {
                EXPECT_NEAR(p.x, 0, 0.5f + grown) << c.what;
                EXPECT_NEAR(p.y, -0.5f, 0.25f + grown) << c.what;
            }
            EXPECT_GT(Area(path), 0.5) << c.what;
            EXPECT_LT(Area(path), (1 + 2 * grown) * (0.5 + 2 * grown)) << c.what;
            EXPECT_FALSE(collider->GetFixtures().empty()) << "the traced outline is built";
        }
        else
        {
            // The pentagon of radius 1 around the origin, first point straight up.
            ASSERT_EQ(path.size(), 5u) << c.what;
            EXPECT_NEAR(path[0].x, 0, 1e-5f) << c.what;
            EXPECT_NEAR(path[0].y, 1, 1e-5f) << c.what;
        }
    }
}
}  // namespace
