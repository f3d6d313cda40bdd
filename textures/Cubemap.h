#pragma once

#include <vector>

#include "core/PPtr.h"
#include "textures/Texture2D.h"

// A cube texture: a Texture2D with six square power-of-two images (+X, -X, +Y, -Y, +Z, -Z)
// uploaded as one cube, plus references to the 2D textures the faces came from. Uploaded as
// stored (no scaled or padded images) and always sampled with clamp.
class Cubemap : public Texture2D
{
public:
    QUARN_CLASS_PREAMBLE(Cubemap, Texture2D)

    Cubemap(MemoryLabel label, ObjectCreationMode mode);

    QUARN_DECLARE_SERIALIZE(Cubemap)

    int DimensionCode() const override { return kTexDimCUBE; }
    void UploadTexture(bool recreate) override;
    void RebuildMipMap() override;
    // False (logged) for a side that is not a power of two or faces that are not square.
    virtual bool InitCubemap(int width, int height, int format, int flags);

    std::vector<PPtr<Texture2D>> m_SourceTextures;
};

// A cubemap created from code: registered, reset and awake.
Cubemap* CreateCubemap(MemoryLabel label = kMemBaseObject);
