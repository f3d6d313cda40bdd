#pragma once

#include <cstdint>

#include "core/PPtr.h"
#include "foundation/math/AABB.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Vector4.h"

class Material;
class RendererPropertyBlock;
class ChannelAssigns;
namespace Glimmer
{
class RuntimeShader;
}

// The renderer kind byte.
enum RendererType : uint8_t
{
    kRendererUnknown = 0,
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererCloth = 3,
    kRendererSprite = 4,
    kRendererParticleSystem = 8,
    kRendererMeshIntermediate = 9,
};

// What culling copies from a renderer into its visible node.
struct TransformInfo
{
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB;
    float invScale = 0.0f;
    int transformType = 0;  // 1 uniform scale, 2 non-uniform scale, 4 odd negative scales; 0 none

    TransformInfo() { worldMatrix.SetIdentity(); }
};

// The base of everything the render loops draw: the per-renderer drawing state they read every
// frame and the fixed table of operations through which they draw a renderer and ask for its
// materials. Not an engine object (intermediate renderers are plain). Main thread.
class BaseRenderer
{
public:
    explicit BaseRenderer(RendererType type);
    virtual ~BaseRenderer();

    virtual void Render(int subsetIndex, const ChannelAssigns& channels) = 0;
    virtual void UpdateTransformInfo() = 0;
    virtual void BecameVisible() { m_IsVisibleInScene = true; }
    virtual void BecameInvisible() { m_IsVisibleInScene = false; }
    virtual int GetLayer() const = 0;
    virtual float GetSortingFudge() const { return 0.0f; }
    virtual int GetMaterialCount() const = 0;
    virtual PPtr<Material> GetMaterial(int index) const = 0;
    virtual int GetSubsetIndex(int materialIndex) const { return materialIndex; }
    virtual int GetStaticBatchIndex() const { return 0; }
    virtual int GetMeshID() const { return 0; }
    // An intermediate-renderer list lets go of the renderer (cleared or destroyed): destroys it.
    // Kinds that keep their renderers for reuse across frames take it back instead.
    virtual void ReleaseFromIntermediateList() { delete this; }
    // The list lets go of `count` consecutive entries naming parts of the renderer (1 and up),
    // one ReleaseFromIntermediateList an entry unless the kind takes them at once.
    virtual void ReleasePartsFromIntermediateList(int count)
    {
        for (int i = 0; i < count; ++i)
            ReleaseFromIntermediateList();
    }

    // A renderer that draws several parts, each culled, lit and sorted on its own, is listed once
    // a part, as parts 1 and up (part 0 is the renderer as a whole, as every other renderer is
    // listed). The parts share the renderer's world matrix and transform type; each has boxes of
    // its own (GetPartBounds), and RenderPart draws one.
    virtual void GetPartBounds(int part, AABB& localAABB, AABB& worldAABB) const
    {
        (void)part;
        localAABB = m_TransformInfo.localAABB;
        worldAABB = m_TransformInfo.worldAABB;
    }
    virtual void RenderPart(int part, int subsetIndex, const ChannelAssigns& channels)
    {
        (void)part;
        Render(subsetIndex, channels);
    }
    // Draws what a list entry names: the whole renderer for part 0, else the part.
    void RenderListed(int part, int subsetIndex, const ChannelAssigns& channels)
    {
        if (part == 0)
            Render(subsetIndex, channels);
        else
            RenderPart(part, subsetIndex, channels);
    }
    // The transform information of a listed part (the renderer's own for part 0).
    void CopyPartTransformInfo(int part, TransformInfo& out) const
    {
        out = m_TransformInfo;
        if (part != 0)
            GetPartBounds(part, out.localAABB, out.worldAABB);
    }

    // Refreshes the transform information when the transform or the local bounds changed (and
    // clears both flags); returns the world box.
    const AABB& GetWorldAABB();
    const TransformInfo& GetTransformInfo() const { return m_TransformInfo; }
    TransformInfo& GetTransformInfoRef() { return m_TransformInfo; }
    bool IsTransformOrBoundsDirty() const { return m_TransformDirty || m_BoundsDirty; }
    void ClearTransformDirty() { m_TransformDirty = false; m_BoundsDirty = false; }

    RendererType GetRendererType() const { return m_RendererType; }
    bool IsVisibleInScene() const { return m_IsVisibleInScene; }

    // -1 for 255, else the index.
    int GetLightmapIndexInt() const { return m_LightmapIndex == 255 ? -1 : m_LightmapIndex; }
    // -1 stores 255; 0..255 unchanged; anything else stores 255 and logs
    // "Lightmap index must be less than 256".
    void SetLightmapIndexInt(int index);
    bool IsLightmappedWithTexture() const { return m_LightmapIndex < 254; }
    bool HasLightmapIndex() const { return m_LightmapIndex != 255; }
    const Vector4f& GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }
    void SetLightmapTilingOffset(const Vector4f& v) { m_LightmapTilingOffset = v; }
    bool GetCastShadows() const { return m_CastShadows; }
    void SetCastShadows(bool v) { m_CastShadows = v; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    void SetReceiveShadows(bool v) { m_ReceiveShadows = v; }

    RendererPropertyBlock* GetCustomProperties() const { return m_CustomProperties; }
    uint32_t GetPropertyBlockHash() const { return m_PropertyBlockHash; }
    // The hash of the block's float values (MurmurHash2A, seed 0x9747b28c; names and shapes are
    // not hashed), 0 without a block; stored and returned. Whoever changes the block calls it, so
    // the render loops can tell by the hash whether two renderers draw with the same values.
    uint32_t UpdatePropertyBlockHash();
    // Writes the block's floats, colours (one row of 4) and 4x4 matrices whose names the
    // sub-shader uses into the material itself, in block order; other entries are skipped.
    // Nothing without a block or when the block or the sub-shader's name list is empty.
    void ApplyCustomPropertiesToMaterial(Material& material, const Glimmer::RuntimeShader& shader, int subShaderIndex) const;
    int GetSortingWord() const { return m_SortingWord; }

protected:
    Vector4f m_LightmapTilingOffset;
    RendererType m_RendererType;
    uint8_t m_LightmapIndex;
    bool m_CastShadows;
    bool m_ReceiveShadows;
    bool m_IsVisibleInScene;
    bool m_TransformDirty;
    bool m_BoundsDirty;
    TransformInfo m_TransformInfo;
    RendererPropertyBlock* m_CustomProperties;
    uint32_t m_PropertyBlockHash;
    int m_SortingWord;
};
