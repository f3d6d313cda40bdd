#pragma once

#include <cstdint>
#include <vector>

#include "core/ClassIDs.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/math/AABB.h"
#include "render/renderers/Renderer.h"

class VBO;
namespace Quarn
{
class InteractiveCloth;
}

// Draws the interactive cloth of its game object (class 161, renderer kind 3). The cloth's buffers
// are in world space: it draws with an identity world matrix from a vertex buffer it refills when
// the library delivered new data or the request needs a channel the buffer lacks, keeps the cloth's
// bounds for culling, and holds one pause of the cloth while it is not visible (when
// m_PauseWhenNotVisible). Without an interactive cloth it draws nothing. Main thread.
class ClothRenderer : public Renderer
{
public:
    static constexpr int kClassID = 161;  // fixed: data files store it
    typedef Renderer Super;

    ClothRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~ClothRenderer() override;

    int GetClassID() const override { return kClassID; }
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void ResetDefaults() override;
    QUARN_DECLARE_SERIALIZE(ClothRenderer)

    void BecameVisible() override;
    void BecameInvisible() override;
    void UpdateTransformInfo() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    void CreateVBO();
    void UpdateClothData();
    void UpdateBounds();
    // Writes the requested channels the cloth has into the buffer (bit n: channel n).
    void FillVBO(uint32_t requested);

    const AABB& GetClothBounds() const { return m_ClothBounds; }
    uint32_t GetVBOChannels() const { return m_VBOChannels; }
    uint32_t GetMissingChannels() const { return m_MissingChannels; }
    bool IsPausedByVisibility() const { return m_PausedByVisibility; }
    VBO* GetVBO() const { return m_VBO; }

    bool m_PauseWhenNotVisible = true;

private:
    Quarn::InteractiveCloth* FindCloth() const;

    VBO* m_VBO = nullptr;
    std::vector<uint8_t> m_VertexBlock;  // the interleaved vertices handed to the buffer
    uint32_t m_VBOChannels = 0;
    uint32_t m_MissingChannels = 0;
    AABB m_ClothBounds;
    bool m_PausedByVisibility = false;
    bool m_ClothBoundsDirty = true;
};

template <class TransferFunction>
void ClothRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapping)
        transfer.Transfer(m_PauseWhenNotVisible, "m_PauseWhenNotVisible");
}
