/*
 * Computes a sprite's world-size quad bounds and traces its outline by handing the record's fields
 * to SpriteContourMesher.
 */
#include "textures/Sprite.h"

#include "core/EngineClasses.h"
#include "textures/Texture2D.h"

// Pixels become units through pixelsToUnits: a 200 × 100 rect at 100 with offset (10, 0), placed
// at (0, 0), gives centre (-0.1, 0) and half size (1, 0.5).
AABB Sprite::QuadBoundsAt(const SpriteOutlineRecord& sprite, float x, float y)
{
    const float ppu = sprite.pixelsToUnits;
    const float w = sprite.rect.width / ppu;
    const float h = sprite.rect.height / ppu;
    const float ox = sprite.offset.x / ppu;
    const float oy = sprite.offset.y / ppu;
    return AABB(Vector3f(x - ox, y - oy, 0.0f), Vector3f(w * 0.5f, h * 0.5f, 0.1f));
}

void Sprite::TraceOutline(const SpriteOutlineRecord& sprite, float detail, int alphaTolerance, bool holeDetection, Polygon2D& paths,
                          int spacing)
{
    // A negative spacing selects the sprite's own; 0 is kept.
    if (spacing < 0)
        spacing = sprite.outlineSpacing;
    SpriteContourMesher::Run(sprite.texture, sprite.pixelsToUnits, sprite.rect, sprite.offset, detail, alphaTolerance, holeDetection,
                             spacing, 1, &paths, nullptr, nullptr, nullptr);
}

QUARN_IMPLEMENT_SERIALIZE(Sprite)
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(Sprite, "Sprite", kNamedObjectClassID, nullptr, nullptr, nullptr);
