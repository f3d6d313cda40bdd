#pragma once

#include "core/ClassIDs.h"
#include "core/Component.h"
#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"

class Sprite;

// The sprite a game object shows (class 212): holds the sprite reference that components sizing
// themselves to the sprite read (the 2D polygon collider traces its outline). It draws nothing:
// sprites reach the screen through the managed sprite kit's meshes. Main thread.
class SpriteRenderer : public Quarn::Component
{
public:
    static constexpr int kClassID = 212;
    typedef Quarn::Component Super;

    SpriteRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    int GetClassID() const override { return kClassID; }
    QUARN_DECLARE_SERIALIZE(SpriteRenderer)

    PPtr<Sprite> GetSprite() const { return m_Sprite; }
    void SetSprite(PPtr<Sprite> sprite) { m_Sprite = sprite; }

private:
    PPtr<Sprite> m_Sprite;
};
