#pragma once

#include "core/ClassIDs.h"
#include "core/NamedObject.h"
#include "core/serialize/SerializeMacros.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "textures/SpriteOutline.h"

// A sprite asset (class 213): a rectangle of a texture with its pivot offset, pixels-to-units scale
// and outline spacing, the record the outline and bounds code reads (SpriteOutline.h). It only holds
// the values; nothing here draws it. Main thread.
class Sprite : public NamedObject
{
public:
    static constexpr int kClassID = 213;
    typedef NamedObject Super;

    Sprite(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    int GetClassID() const override { return kClassID; }
    QUARN_DECLARE_SERIALIZE(Sprite)

    // The box of the sprite's quad placed at (x, y): centre (x - ox, y - oy, 0), extent
    // (w / 2, h / 2, 0.1), all in units.
    static AABB QuadBoundsAt(const SpriteOutlineRecord& sprite, float x, float y);
    // Fills `paths` with the outline; a negative spacing takes the sprite's own.
    static void TraceOutline(const SpriteOutlineRecord& sprite, float detail, int alphaTolerance, bool holeDetection,
                             Polygon2D& paths, int spacing);

    const SpriteOutlineRecord& GetOutlineRecord() const { return m_Record; }
    void SetOutlineRecord(const SpriteOutlineRecord& record) { m_Record = record; }

private:
    SpriteOutlineRecord m_Record;
};

template <class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Record.rect, "m_Rect");
    transfer.Transfer(m_Record.offset, "m_Offset");
    transfer.Transfer(m_Record.texture, "m_Texture");
    transfer.Transfer(m_Record.pixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(m_Record.outlineSpacing, "m_OutlineSpacing");
}
