#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ClassIDs.h"
#include "core/EngineMessages.h"
#include "core/NamedObject.h"
#include "core/serialize/SerializeMacros.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/DynamicArray.h"
#include "foundation/SharedString.h"
#include "foundation/math/AABB.h"
#include "foundation/math/ColorRGBA.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Vector2.h"
#include "foundation/math/Vector3.h"
#include "foundation/math/Vector4.h"
#include "foundation/math/VertexKernels.h"
#include "foundation/IntrusiveListLink.h"
#include "render/mesh/CollisionMeshCache.h"
#include "gfx/device/VBO.h"
#include "render/mesh/PackedBitVector.h"

// Sub-mesh topologies are the device's primitive types (0 triangles ... 5 points).
typedef PrimitiveType MeshTopology;

// One sub-mesh: a range of the index buffer drawn with one topology (serialized version 2, 44 bytes).
struct SubMesh
{
    UInt32 firstByte = 0;
    UInt32 indexCount = 0;
    SInt32 topology = kPrimitiveTriangles;
    UInt32 firstVertex = 0;
    UInt32 vertexCount = 0;
    AABB localAABB;

    static const char* GetTypeString() { return "SubMesh"; }
    static constexpr size_t kMinByteSize = 44;
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(topology, "topology");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
    }
};

// One skinned vertex's four weights and bone indices (BoneInfluence) and the skin reduced to two
// bones (BoneInfluence2) are the skinning kernels' records; this is the data files' form of the first.
template <>
struct SerializeTraits<BoneInfluence>
{
    static const char* GetTypeString() { return "BoneInfluence"; }
    template <class TransferFunction>
    static void Transfer(BoneInfluence& b, TransferFunction& transfer)
    {
        static const char* const kWeights[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
        static const char* const kBones[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(b.weight[i], kWeights[i]);
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(b.boneIndex[i], kBones[i]);
    }
    static constexpr bool kIsBasicType = false;
    static constexpr size_t kMinByteSize = 32;
    static constexpr bool kMightContainPPtr = false;
};

struct BlendShapeVertex
{
    Vector3f vertex;
    Vector3f normal;
    Vector3f tangent;
    UInt32 index = 0;

    static const char* GetTypeString() { return "BlendShapeVertex"; }
    static constexpr size_t kMinByteSize = 40;
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertex, "vertex");
        transfer.Transfer(normal, "normal");
        transfer.Transfer(tangent, "tangent");
        transfer.Transfer(index, "index");
    }
};

struct MeshBlendShape
{
    UInt32 firstVertex = 0;
    UInt32 vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;

    static const char* GetTypeString() { return "MeshBlendShape"; }
    static constexpr size_t kMinByteSize = 12;
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(hasNormals, "hasNormals");
        transfer.Transfer(hasTangents, "hasTangents");
        transfer.Align();
    }
};

struct MeshBlendShapeChannel
{
    TempString name;
    UInt32 nameHash = 0;
    SInt32 frameIndex = 0;
    SInt32 frameCount = 0;

    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    static constexpr size_t kMinByteSize = 16;
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(nameHash, "nameHash");
        transfer.Transfer(frameIndex, "frameIndex");
        transfer.Transfer(frameCount, "frameCount");
    }
};

struct BlendShapeData
{
    std::vector<BlendShapeVertex> vertices;
    std::vector<MeshBlendShape> shapes;
    std::vector<MeshBlendShapeChannel> channels;
    std::vector<float> fullWeights;

    void Clear()
    {
        vertices.clear();
        shapes.clear();
        channels.clear();
        fullWeights.clear();
    }
    static const char* GetTypeString() { return "BlendShapeData"; }
    static constexpr size_t kMinByteSize = 16;
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(shapes, "shapes");
        transfer.Transfer(channels, "channels");
        transfer.Transfer(fullWeights, "fullWeights");
    }
};

// The stored form of a compressed mesh: eleven bit-packed arrays (the first five in float form).
struct CompressedMesh
{
    PackedBitVector m_Vertices, m_UV, m_BindPoses, m_Normals, m_Tangents;
    PackedBitVector m_Weights, m_NormalSigns, m_TangentSigns, m_BoneIndices, m_Triangles, m_Colors;

    static const char* GetTypeString() { return "CompressedMesh"; }
    static constexpr size_t kMinByteSize = 11 * 12;
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferPackedBitVector(m_Vertices, transfer, "m_Vertices", true);
        TransferPackedBitVector(m_UV, transfer, "m_UV", true);
        TransferPackedBitVector(m_BindPoses, transfer, "m_BindPoses", true);
        TransferPackedBitVector(m_Normals, transfer, "m_Normals", true);
        TransferPackedBitVector(m_Tangents, transfer, "m_Tangents", true);
        TransferPackedBitVector(m_Weights, transfer, "m_Weights", false);
        TransferPackedBitVector(m_NormalSigns, transfer, "m_NormalSigns", false);
        TransferPackedBitVector(m_TangentSigns, transfer, "m_TangentSigns", false);
        TransferPackedBitVector(m_BoneIndices, transfer, "m_BoneIndices", false);
        TransferPackedBitVector(m_Triangles, transfer, "m_Triangles", false);
        TransferPackedBitVector(m_Colors, transfer, "m_Colors", false);
    }
};

class Mesh;

// A mesh's indices as a buffer takes them: the 16-bit indices (null when there are none), their
// number and a mask with bit t set for every topology t a sub-mesh uses.
struct IndexBufferData
{
    const UInt16* indices = nullptr;
    UInt32 count = 0;
    UInt32 topologyMask = 0;
};

// What a one-frame renderer drawing a mesh is told: its bounds changed, or it is being destroyed
// (the renderer must forget it then). The renderer embeds a MeshIntermediateUserNode.
class MeshIntermediateUser
{
public:
    virtual ~MeshIntermediateUser() {}
    virtual void OnAssetBoundsChanged() {}
    virtual void OnAssetDeleted() {}
};

// A user's entry in one of a mesh's two user lists, embedded in the user and linked with
// Mesh::AddObjectUser / Mesh::AddIntermediateUser. Destroying or unlinking it leaves the list.
typedef IntrusiveListLink<Object> MeshObjectUserNode;
typedef IntrusiveListLink<MeshIntermediateUser> MeshIntermediateUserNode;

// The mesh asset (class ID 43): vertex data in up to six channels, one 16-bit index buffer split
// into sub-meshes, optional skinning data and blend shapes, and local bounds. Editing operations
// refuse bad input with an error and leave the mesh unchanged. Main thread.
class Mesh : public NamedObject
{
public:
    QUARN_CLASS_PREAMBLE(Mesh, NamedObject)

    enum
    {
        kSetIndices16Bit = 1,
        kSetIndicesDirtyCollision = 4,
        kSetIndicesWholeRange = 16,
    };

    Mesh(MemoryLabel label, ObjectCreationMode mode);
    ~Mesh() override;

    bool HasNoObjectReferences() const override { return true; }
    // Re-lays out the vertex data for the device, fills the shared buffer of a static mesh and
    // takes a mesh ID when the mesh has none.
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    // Cooks the collision meshes that m_MeshUsageFlags asks for (bit 4 triangles, bit 2 convex).
    void OnAfterLoadThreaded() override;
    // Tells the users the mesh goes away ("OnDidModifyMeshDelete", OnAssetDeleted), releases the
    // collision meshes and the shared buffer and returns the mesh ID.
    bool MainThreadCleanup() override;

    QUARN_DECLARE_SERIALIZE(Mesh)

    // Vertex data.
    UInt32 GetAvailableChannels() const { return m_VertexData.currentChannels; }
    int GetVertexCount() const { return m_VertexData.vertexCount; }
    const VertexData& GetVertexData() const { return m_VertexData; }
    VertexData::StreamLayout SelectStreamLayout() const;
    VertexData::ChannelFormats SelectChannelFormats() const;
    UInt32 ResizeVertices(int count, UInt32 mask, const VertexData::StreamLayout& layout,
                          const VertexData::ChannelFormats& formats);
    UInt32 ResizeVerticesDefaultLayout(int count, UInt32 mask);
    void SetVertices(const Vector3f* data, size_t count);
    void SetNormals(const Vector3f* data, size_t count);
    void SetTangents(const Vector4f* data, size_t count);
    void SetUV(int index, const Vector2f* data, size_t count);
    void SetColors32(const PackedColorRGBA* data, size_t count);
    void SetColors(const ColorRGBAf* data, size_t count);
    void GetVertices(Vector3f* out) const;
    void GetUV(int index, Vector2f* out) const;
    void GetColors32(PackedColorRGBA* out) const;
    // Each byte / 255.
    void GetColors(ColorRGBAf* out) const;
    // Re-lays out for the current count and mask after the skin or the blend shapes changed.
    void RefreshVertexLayout() { ResizeVerticesDefaultLayout(m_VertexData.vertexCount, m_VertexData.currentChannels); }

    // Sub-meshes and indices.
    int GetSubMeshCount() const { return (int)m_SubMeshes.size(); }
    const SubMesh& GetSubMesh(int i) const { return m_SubMeshes[i]; }
    void SetSubMeshCount(int count);
    bool SetIndicesWithOptions(const void* indices, size_t count, int subMesh, int topology, int options);
    bool SetIndices(const UInt32* indices, size_t count, int subMesh, int topology)
    {
        return SetIndicesWithOptions(indices, count, subMesh, topology, kSetIndicesDirtyCollision);
    }
    void GetTriangles(std::vector<UInt32>& out) const;
    void GetSubMeshTriangles(std::vector<UInt32>& out, int subMesh) const;
    void GetIndices(std::vector<UInt32>& out, int subMesh) const;
    const std::vector<UInt8>& GetIndexBuffer() const { return m_IndexBuffer; }
    // The first index of sub-mesh i; null when the buffer is empty or the sub-mesh starts at its end.
    const UInt16* GetSubMeshIndexPointer(int i) const;
    void Clear(bool keepVertexLayout);

    // Users. Object users (renderers) get "OnDidModifyMesh", "OnDidModifyMeshBounds" and
    // "OnDidModifyMeshDelete" with the mesh as message data; intermediate users get the two
    // virtual calls. Both in the order they were added.
    void AddObjectUser(MeshObjectUserNode& node);
    void AddIntermediateUser(MeshIntermediateUserNode& node);
    void NotifyObjectUsers(const EngineMessage& message);
    // "OnDidModifyMeshBounds" to the object users, OnAssetBoundsChanged to the intermediate ones.
    void NotifyBoundsChanged();
    // The owner's instance ID when the mesh is that object's own instance (InstantiateMeshForOwner).
    int32_t GetOwner() const { return m_Owner; }
    void SetOwner(int32_t instanceID) { m_Owner = instanceID; }

    // The cooked physics meshes, cooked on first use; null without a physics module.
    PhysicsCollisionMesh* GetSharedTriangleCollisionMesh();
    PhysicsCollisionMesh* GetSharedConvexCollisionMesh();
    // Null until a collision mesh was asked for or cooked.
    const CollisionMeshCache* GetCollisionMeshCache() const { return m_CollisionMesh.get(); }

    // GPU buffers. Changes only mark the data dirty; the shared buffer is filled at the next
    // GetSharedVBO, vertices and indices separately. Null when the mesh has no indices.
    void SetChannelsDirty(UInt32 changedChannels, bool indicesChanged);
    VBO* GetSharedVBO(UInt32 wantedChannels);
    void UpdateSharedVBO(UInt32 channels);
    // Asking for colour on a mesh without colours adds an opaque white colour channel.
    void EnsureColorChannel(UInt32 channels);
    // The record handed to the buffer: with uv and no uv2, uv2 reads the uv data.
    VertexData GetVertexBufferData(UInt32 channels);
    IndexBufferData GetIndexBufferData() const;
    // Uploads vertices (the channels asked for and those the mesh has) and indices into a buffer
    // the caller owns; false, with nothing uploaded, when the mesh has no indices.
    bool CopyToVBO(UInt32 channels, VBO& vbo);
    void MarkDynamic() { m_IsDynamic = true; }
    // The device fence of the last batch that read this mesh's data (static batches draw from its
    // buffer, dynamic ones copy its vertices); the buffer is not rewritten before it has passed.
    void SetCPUFence(UInt32 fence)
    {
        m_CPUFence = fence;
        m_WaitOnCPUFence = true;
    }
    void WaitOnCPUFence();
    bool IsWaitingOnCPUFence() const { return m_WaitOnCPUFence; }
    void UploadMeshData(bool markNoLongerReadable);
    UInt32 GetMeshID() const { return m_MeshID; }

    // Skinning.
    bool SetBoneWeights(const BoneInfluence* data, size_t count);
    void SetBindposes(const Matrix4x4f* data, size_t count) { m_BindPose.assign(data, data + count); }
    const std::vector<Matrix4x4f>& GetBindposes() const { return m_BindPose; }
    const std::vector<BoneInfluence>& GetSkin() const { return m_Skin; }
    std::vector<UInt32>& GetBoneNameHashes() { return m_BoneNameHashes; }
    UInt32 GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(UInt32 hash) { m_RootBoneNameHash = hash; }

    // Bounds.
    const AABB& GetBounds() const { return m_LocalAABB; }
    // Sets the mesh box (sub-mesh boxes unchanged) and tells the users.
    void SetBounds(const AABB& bounds);
    // The mesh box (positions and blend-shape position offsets) and every sub-mesh's box; tells
    // nobody.
    void ComputeBounds();
    // ComputeBounds, then tells the users.
    void RecalculateBounds();
    // Smooth normals from the triangles of all sub-meshes, larger triangles weighing more.
    void RecalculateNormals();
    int GetPrimitiveCount() const;
    // The largest bone index of the skin (0 without one); cached until the skin changes.
    int GetMaxBoneIndex();
    // The skin reduced to 1, 2 or 4 bones per vertex: int bone indices for 1, BoneInfluence2 for
    // 2, BoneInfluence for 4; null without a skin or for another count. Built once per skin.
    const void* GetBoneWeights(int bonesPerVertex);
    // One bone-space box per bind pose over the vertices that bone influences (weight above 0),
    // blend-shape offsets included. Kept until the skin, the positions or the indices change.
    const std::vector<MinMaxAABB>& GetCachedBonesBounds();
    // Makes this mesh the source transformed by the matrix: positions as points, normals and
    // tangent directions by the inverse transpose (renormalised), the rest copied; the bounds are
    // the source's, untransformed.
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);
    BlendShapeData& GetBlendShapes() { return m_Shapes; }
    const BlendShapeData& GetBlendShapes() const { return m_Shapes; }
    // The first channel of that name (byte comparison); -1 when none.
    int GetBlendShapeIndex(const char* name) const;
    // The name of channel index (the caller checks the index).
    const char* GetBlendShapeChannelName(int index) const { return m_Shapes.channels[index].name.c_str(); }
    // The first channel whose name hash is `hash`; -1 when none.
    int GetBlendShapeChannelIndexByHash(UInt32 hash) const;
    // Takes the source's index buffer and sub-mesh list (the vertices stay as they are).
    void CopyIndicesAndSubMeshesFrom(const Mesh& source);

    UInt8 GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(UInt8 level) { m_MeshCompression = level; }
    UInt8 GetStreamCompression() const { return m_StreamCompression; }
    void SetStreamCompression(UInt8 value) { m_StreamCompression = value; }
    bool GetIsReadable() const { return m_IsReadable; }
    SInt32 GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(SInt32 flags) { m_MeshUsageFlags = flags; }

    // Checks a read mesh: sub-mesh ranges inside the index buffer, indices below the vertex
    // count, skin as long as the vertices with bone indices in [0, bind poses or 2^31), blend-shape
    // vertex indices and frame ranges. False (with an error naming the mesh) empties the mesh.
    bool ValidateLoadedData();

private:
    friend void CompressMesh(CompressedMesh& out, Mesh& mesh, int level);
    friend bool DecompressMesh(const CompressedMesh& compressed, Mesh& mesh);

    // knownRange: the smallest and largest of the sub-mesh's indices when the caller has them.
    void ComputeSubMeshRangeAndBounds(int subMesh, const UInt32* knownRange = nullptr);
    AABB ComputeBoundsOf(const UInt16* indices, size_t count, UInt32* firstVertex, UInt32* vertexCount,
                         const UInt32* knownRange = nullptr) const;
    void AppendSubMeshTriangles(std::vector<UInt32>& out, int subMesh) const;
    bool SetChannel(int channel, const char* name, const void* data, size_t count, size_t elementSize);
    void FillDefaultChannelData(int first, int end);
    void RefuseLoadedData(const char* what);

    VertexData m_VertexData;
    UInt8 m_MeshCompression = 0;
    UInt8 m_StreamCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    SInt32 m_MeshUsageFlags = 0;
    std::vector<UInt8> m_IndexBuffer;
    std::vector<SubMesh> m_SubMeshes;
    std::vector<Matrix4x4f> m_BindPose;
    BlendShapeData m_Shapes;
    std::vector<UInt32> m_BoneNameHashes;
    UInt32 m_RootBoneNameHash = 0;
    std::vector<BoneInfluence> m_Skin;
    AABB m_LocalAABB;
    bool m_ReadFailed = false;
    void DropBoneCaches()
    {
        std::vector<MinMaxAABB>().swap(m_BonesBounds);
        m_MaxBoneIndex = -1;
        std::vector<BoneInfluence2>().swap(m_Skin2);
        std::vector<SInt32>().swap(m_Skin1);
    }
    SInt32 m_MaxBoneIndex = -1;
    std::vector<BoneInfluence2> m_Skin2;
    std::vector<SInt32> m_Skin1;
    std::vector<MinMaxAABB> m_BonesBounds;
    std::unique_ptr<CollisionMeshCache> m_CollisionMesh;
    MeshObjectUserNode m_ObjectUsers;
    MeshIntermediateUserNode m_IntermediateUsers;
    int32_t m_Owner = 0;
    UInt32 m_MeshID = 0;
    VBO* m_VBO = nullptr;
    UInt32 m_ChannelsInVBO = 0;
    bool m_VerticesDirty = true;
    bool m_IndicesDirty = true;
    bool m_IsDynamic = false;
    UInt32 m_CPUFence = 0;
    bool m_WaitOnCPUFence = false;
};

// Fills the compressed form of the mesh at a level (1 to 3; other levels store no vertex channels).
void CompressMesh(CompressedMesh& out, Mesh& mesh, int level);
// Rebuilds the mesh's indices, vertices, bind poses and skin; false when the item counts do not
// match each other (the mesh is then left for the caller to empty).
bool DecompressMesh(const CompressedMesh& compressed, Mesh& mesh);

// Floats to bytes: each component clamped to [0, 1] (NaN gives 0), × 255, + 0.5, truncated.
PackedColorRGBA ConvertColorToColor32(const ColorRGBAf& color);
// A strip expanded into triangles: degenerate triangles skipped, every odd one's winding flipped.
// The owner's own instance of a mesh (what a mesh filter hands out as its editable mesh): the mesh
// itself when the owner already owns it; a copy named "<name> Instance" of a mesh with vertices; a
// shared mesh without vertices taken over; a new mesh named after the owner when mesh is null.
Mesh* InstantiateMeshForOwner(Mesh* mesh, Object& owner);

void StripToTriangles(const UInt16* strip, size_t count, std::vector<UInt32>& out);
// One strip covering the triangles of a 32-bit triangle list (count indices), through the
// stripifier; false with `out` empty for an empty list or when the triangles cannot be stripped.
bool BuildTriangleStrip(const UInt32* triangles, size_t count, std::vector<UInt32>& out);
