/*
 * Draws the cloth found on the same game object from a vertex buffer this renderer owns. The cloth
 * is looked up again on each use rather than cached, so the paths here cope with its absence. New
 * simulation data shows as a nonzero reported vertex count: Render then pulls it through
 * UpdateClothData, which also remeasures the bounds, and FillVBO interleaves the draw arrays into
 * the buffer. CreateVBO has to run first, at load, because Render returns without a buffer. The
 * two visibility callbacks share one flag, so together they hold at most one pause on the cloth.
 */
#include "physics/cloth/ClothRenderer.h"

#include <cstring>

#include "core/EngineClasses.h"
#include "core/LiveObject.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/device/VBO.h"
#include "physics/cloth/InteractiveCloth.h"

ClothRenderer::ClothRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Super(kRendererCloth, label, mode), m_ClothBounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0))
{
}

ClothRenderer::~ClothRenderer()
{
    if (m_VBO != nullptr)
        GetGfxDevice().DeleteVBO(m_VBO);
}

void ClothRenderer::ResetDefaults()
{
    Super::ResetDefaults();
    m_PauseWhenNotVisible = true;
}

void ClothRenderer::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    CreateVBO();
}

Quarn::InteractiveCloth* ClothRenderer::FindCloth() const
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Quarn::InteractiveCloth*>(
                                       Quarn::FindComponentOfClass(*gameObject, Quarn::InteractiveCloth::kClassID))
                                 : nullptr;
}

// May run again on a later load, so an earlier buffer is deleted before the pointer is replaced.
void ClothRenderer::CreateVBO()
{
    GfxDevice& device = GetGfxDevice();
    if (m_VBO != nullptr)
        device.DeleteVBO(m_VBO);
    m_VBO = device.CreateVBO();
    m_VBO->SetVertexStreamMode(0, kStreamModeStreamed);
    m_VBO->SetIndicesDynamic(true);
    // With no channel recorded as present, the next request for one fails the test in Render and
    // fills the new, empty buffer.
    m_VBOChannels = 0;
    m_MissingChannels = 0;
}

// The renderer's visibility message reaches scripts, which may destroy this renderer: nothing of
// it is read after that.
void ClothRenderer::BecameVisible()
{
    const LiveObject self(*this);
    Super::BecameVisible();
    // Gives back only a pause that BecameInvisible took; lowering the count otherwise would undo a
    // pause someone else holds.
    if (!self.IsAlive() || !m_PausedByVisibility)
        return;
    // Cleared even when the cloth is gone by now, so a cloth added later is not released from a
    // pause it never received.
    m_PausedByVisibility = false;
    if (Quarn::InteractiveCloth* cloth = FindCloth())
        cloth->AdjustPauseCount(-1);
}

void ClothRenderer::BecameInvisible()
{
    const LiveObject self(*this);
    Super::BecameInvisible();
    // Repeated messages add no second pause. The option is read here and not in BecameVisible, so
    // switching it off while hidden still lets the pause be released.
    if (!self.IsAlive() || !m_PauseWhenNotVisible || m_PausedByVisibility)
        return;
    Quarn::InteractiveCloth* cloth = FindCloth();
    if (cloth == nullptr)
        return;
    // Set after the cloth is found, so the flag stands for a pause that was really counted.
    m_PausedByVisibility = true;
    cloth->AdjustPauseCount(1);
}

void ClothRenderer::UpdateClothData()
{
    Quarn::InteractiveCloth* cloth = FindCloth();
    if (cloth == nullptr)
        return;
    cloth->UpdateMeshData();
    // Cleared after the update, not before: InteractiveCloth::UpdateMeshData compares this count
    // with the simulated one to notice a tear. Zero also tells Render that nothing is pending.
    cloth->m_ReportedVertexCount = 0;
    UpdateBounds();
}

// The box starts at the first vertex, not at the origin: vertices at x = 5 and x = 7 give 5 to 7,
// where a box begun at zero would give 0 to 7. Without a cloth or vertices it shrinks to a point
// at the origin.
void ClothRenderer::UpdateBounds()
{
    Quarn::InteractiveCloth* cloth = FindCloth();
    if (cloth != nullptr && cloth->m_SimulatedVertexCount > 0 && cloth->m_DrawVertexCount > 0)
    {
        const std::vector<Vector3f>& positions = *cloth->m_DrawPositions;
        MinMaxAABB box(positions[0], positions[0]);
        for (NxU32 i = 1; i < cloth->m_DrawVertexCount && i < positions.size(); ++i)
            box.Encapsulate(positions[i]);
        m_ClothBounds = AABB(box);
    }
    else
        m_ClothBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    MarkSceneBoundsDirty();
    m_ClothBoundsDirty = false;
}

void ClothRenderer::UpdateTransformInfo()
{
    m_TransformInfo.worldMatrix.SetIdentity();
    m_TransformInfo.invScale = 1.0f;
    m_TransformInfo.transformType = 0;
    // The flag starts true and UpdateBounds clears it. Without a cloth UpdateClothData returns
    // before that, so the next call tries again.
    if (m_ClothBoundsDirty)
        UpdateClothData();
    m_TransformInfo.worldAABB = m_ClothBounds;
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    // The bounds are measured in world space, so the local box is derived backwards from them.
    if (transform != nullptr)
        TransformAABB(m_ClothBounds, transform->GetWorldToLocalMatrixNoScale(), m_TransformInfo.localAABB);
    else
        m_TransformInfo.localAABB = m_ClothBounds;
}

void ClothRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    Quarn::InteractiveCloth* cloth = FindCloth();
    if (cloth == nullptr || m_VBO == nullptr)
        return;
    if (cloth->m_SimulatedVertexCount == 0 && cloth->m_ReportedVertexCount == 0)
        return;
    const uint32_t requested = channels.GetSourceMap();
    // Read before UpdateClothData, which resets the count.
    const bool pending = cloth->m_ReportedVertexCount != 0;
    // The mask test finds requested channels the buffer lacks: with 0b0011 stored and 0b0101
    // requested, 0b0100 is left and forces a refill.
    if ((requested & ~m_VBOChannels) != 0 || pending || m_VBO->IsVertexBufferLost())
    {
        if (pending)
            UpdateClothData();
        FillVBO(requested);
    }
    if (RendererPropertyBlock* block = GetCustomProperties())
        GetGfxDevice().SetMaterialProperties(*block);
    // Draws the smaller index count: 300 simulated and 240 draw indices give 240.
    m_VBO->DrawVBO(channels, 0, cloth->m_SimulatedIndexCount > cloth->m_DrawIndexCount ? cloth->m_DrawIndexCount
                                                                                        : cloth->m_SimulatedIndexCount,
                   kPrimitiveTriangles, 0, cloth->m_DrawVertexCount);
}

void ClothRenderer::FillVBO(uint32_t requested)
{
    Quarn::InteractiveCloth* cloth = FindCloth();
    if (cloth == nullptr)
        return;
    const size_t e = cloth->m_DrawPositions->size();
    // Missing colours become white, so the colour channel can be offered unconditionally; entries
    // already there keep their values.
    if (cloth->m_Colors.size() != e)
        cloth->m_Colors.resize(e, PackedColorRGBA{0xFF, 0xFF, 0xFF, 0xFF});
    uint32_t available = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelColor);
    // Optional channels count as available only when they have one entry per draw position,
    // because the copy loop indexes them by vertex.
    if (cloth->m_UVs.size() == e)
        available |= 1u << kVertexChannelUV;
    if (cloth->m_UVs2.size() == e)
        available |= 1u << kVertexChannelUV2;
    if (cloth->m_Tangents.size() == e)
        available |= 1u << kVertexChannelTangent;
    // Bits beyond the known channels are dropped here, so they are not reported as missing.
    requested &= (1u << kVertexChannelCount) - 1;
    m_MissingChannels = requested & ~available;
    const uint32_t write = requested & available;

    VertexData layout;
    const int count = (int)cloth->m_DrawVertexCount;
    VertexData::StreamLayout streams;
    streams.masks[0] = write;
    layout.ComputeLayout(write, count, streams, GetFullPrecisionFormats());
    // Position, normal and UV make 12 + 12 + 8 = 32 bytes, so 4 vertices take 32 * 4 + 16 = 144
    // bytes.
    m_VertexBlock.assign((size_t)layout.vertexSize * (size_t)count + 16, 0);
    uint8_t* out = m_VertexBlock.data();
    // The copy order and sizes must match the layout computed above. A channel left out of the
    // mask takes no space, and the later ones move up.
    for (int i = 0; i < count; ++i)
    {
        if (write & (1u << kVertexChannelPosition))
        {
            std::memcpy(out, &(*cloth->m_DrawPositions)[(size_t)i], 12);
            out += 12;
        }
        if (write & (1u << kVertexChannelNormal))
        {
            std::memcpy(out, &(*cloth->m_DrawNormals)[(size_t)i], 12);
            out += 12;
        }
        if (write & (1u << kVertexChannelColor))
        {
            std::memcpy(out, &cloth->m_Colors[(size_t)i], 4);
            out += 4;
        }
        if (write & (1u << kVertexChannelUV))
        {
            std::memcpy(out, &cloth->m_UVs[(size_t)i], 8);
            out += 8;
        }
        if (write & (1u << kVertexChannelUV2))
        {
            std::memcpy(out, &cloth->m_UVs2[(size_t)i], 8);
            out += 8;
        }
        if (write & (1u << kVertexChannelTangent))
        {
            std::memcpy(out, &cloth->m_Tangents[(size_t)i], 16);
            out += 16;
        }
    }
    layout.data = m_VertexBlock.data();
    m_VBO->SetVertexStreamMode(0, kStreamModeWritable);
    m_VBO->UpdateVertexData(layout);
    m_VBOChannels = write;
    m_VBO->UpdateIndexData(cloth->m_DrawIndices->data(), (int)cloth->m_DrawIndexCount);
}

QUARN_IMPLEMENT_SERIALIZE(ClothRenderer)
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(ClothRenderer, "ClothRenderer", kRendererClassID, nullptr, nullptr, nullptr);
