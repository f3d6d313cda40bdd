/*
 * Keeps a mesh's vertices, 16-bit indices, skin and blend shapes in main memory and uploads them
 * to a shared vertex buffer object when a renderer asks. Setters check their input, lay out the
 * vertex block again where channels or counts change, write the data and finish with
 * SetChannelsDirty, which records what must be uploaded and discards bounds and collision data
 * that depended on it. GetSharedVBO later compares those flags and the wanted channels with what
 * the buffer holds and uploads the difference through UpdateSharedVBO. Loading runs through
 * Transfer, which validates the data and leaves an empty mesh if it is refused, and then
 * OnAfterLoad, which creates collision meshes and uploads. Users of the mesh sit in two circular
 * lists and hear of changes, new bounds and deletion.
 */
#include "render/mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/ClassRegistry.h"
#include "core/EngineClasses.h"
#include "core/GameManager.h"
#include "core/MessageHandler.h"
#include "core/serialize/MemoryCacheObjectData.h"
#include "foundation/math/Matrix3x3.h"
#include "foundation/IDPool.h"
#include "foundation/Log.h"
#include "foundation/TriangleStripper.h"
#include "gfx/device/GfxDevice.h"
#include "foundation/StringUtils.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "render/mesh/SkinMeshInfo.h"
#include "render/mesh/VertexDataTransfer.h"

namespace
{
// Declared ahead because the class registration takes its address, while its body needs the ID
// pool that is defined further down.
void CleanupMeshClass();
}

QUARN_IMPLEMENT_ENGINE_CLASS(Mesh, nullptr, nullptr, &CleanupMeshClass);

namespace
{
// Positions get their own constant because a change to them, unlike one to other channels, also
// invalidates collision meshes and bone bounds.
constexpr UInt32 kPositionBit = 1u << kVertexChannelPosition;
// The two masks share no bit and together cover the six channels: 35 is bits 0, 1 and 5, 28 is
// bits 2, 3 and 4, and 35 + 28 = 63.
constexpr UInt32 kSkinnedStream0 = 35;  // position, normal, tangent: what skinning rewrites
constexpr UInt32 kSkinnedStream1 = 28;  // colour, uv, uv2

// Format tables 1 and 2 (half-float attributes): (format, dimension) per channel.
constexpr UInt8 kFormatTables[3][kVertexChannelCount][2] = {
    {{0, 3}, {0, 3}, {2, 1}, {0, 2}, {0, 2}, {0, 4}},
    {{0, 3}, {1, 4}, {2, 1}, {1, 2}, {1, 2}, {1, 4}},
    {{0, 3}, {3, 4}, {2, 1}, {1, 2}, {1, 2}, {3, 4}},
};
}  // namespace

Mesh::Mesh(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    // A new mesh has one empty sub-mesh, so index data can be set for sub-mesh 0 without calling
    // SetSubMeshCount first.
    m_SubMeshes.resize(1);
    // An empty list is a head that points at itself, which lets linking and walking do without
    // null checks.
    m_ObjectUsers.prev = m_ObjectUsers.next = &m_ObjectUsers;
    m_IntermediateUsers.prev = m_IntermediateUsers.next = &m_IntermediateUsers;
}

// Empties a user list without telling the users; their nodes end up in no list.
template <class Node>
static void UnlinkAll(Node& head)
{
    // The successor is read before the node's pointers are cleared; afterwards the node no longer
    // leads anywhere.
    for (Node* node = head.next; node != &head;)
    {
        Node* next = node->next;
        node->prev = node->next = nullptr;
        node = next;
    }
    head.prev = head.next = &head;
}

// Calls one member function on each user in the order they joined. The next node is taken before
// the call, so the called user may unlink itself, but it must not unlink the node that follows,
// since the walk goes there next.
static void CallIntermediateUsers(MeshIntermediateUserNode& head, void (MeshIntermediateUser::*operation)())
{
    for (MeshIntermediateUserNode* node = head.next; node != &head;)
    {
        MeshIntermediateUserNode* next = node->next;
        (node->owner->*operation)();
        node = next;
    }
}

Mesh::~Mesh()
{
    // Runs while the lists are still intact, because it tells the users about the deletion before
    // the buffers go.
    MainThreadCleanup();
    // One-frame renderers still drawing this mesh forget it, so later cameras draw nothing.
    CallIntermediateUsers(m_IntermediateUsers, &MeshIntermediateUser::OnAssetDeleted);
    // Users that did not leave during the callbacks are detached here; otherwise their nodes would
    // keep pointing at list heads inside freed memory.
    UnlinkAll(m_IntermediateUsers);
    UnlinkAll(m_ObjectUsers);
    // The heads are no list members: leave them unlinked so their own destructors do nothing.
    m_IntermediateUsers.prev = m_IntermediateUsers.next = nullptr;
    m_ObjectUsers.prev = m_ObjectUsers.next = nullptr;
    m_CollisionMesh.reset();
    m_VertexData.Deallocate();
}

// Puts a node in front of the head, which in a circular list is the end. In an empty list
// head.prev is the head itself, so the third assignment also sets head.next and no special case is
// needed.
template <class Node>
static void LinkAtEnd(Node& head, Node& node)
{
    // A node can be in one list at a time, so it leaves its present one first. Without this its
    // old neighbours would still point at it.
    node.Unlink();
    node.prev = head.prev;
    node.next = &head;
    head.prev->next = &node;
    head.prev = &node;
}

// Adding a node that is already linked moves it to the end, so an owner never gets a message twice
// through the same node.
void Mesh::AddObjectUser(MeshObjectUserNode& node)
{
    LinkAtEnd(m_ObjectUsers, node);
}

void Mesh::AddIntermediateUser(MeshIntermediateUserNode& node)
{
    LinkAtEnd(m_IntermediateUsers, node);
}

// Sends the message to the owner of each node with this mesh as its data, in the order the nodes
// were linked.
void Mesh::NotifyObjectUsers(const EngineMessage& message)
{
    if (m_ObjectUsers.next == &m_ObjectUsers)
        return;
    // A user may leave the list while it handles the message: the next node is taken first.
    for (MeshObjectUserNode* node = m_ObjectUsers.next; node != &m_ObjectUsers;)
    {
        MeshObjectUserNode* next = node->next;
        MessageData data;
        data.SetObject(this, kClassID);
        SendMessageToObject(node->owner, message, data);
        node = next;
    }
}

// Calls the operation on every intermediate user; a user may leave the list from inside the call.
void Mesh::NotifyBoundsChanged()
{
    // Object users are told by message and come first; the one-frame renderers are then called
    // directly.
    NotifyObjectUsers(kDidModifyBounds);
    CallIntermediateUsers(m_IntermediateUsers, &MeshIntermediateUser::OnAssetBoundsChanged);
}

// The cache is allocated on first request, so meshes without colliders do not carry one. The
// returned collision mesh belongs to the cache and ends with it, at the latest in
// MainThreadCleanup.
PhysicsCollisionMesh* Mesh::GetSharedTriangleCollisionMesh()
{
    if (!m_CollisionMesh)
        m_CollisionMesh.reset(new CollisionMeshCache());
    return m_CollisionMesh->GetTriangleMesh(this);
}

PhysicsCollisionMesh* Mesh::GetSharedConvexCollisionMesh()
{
    if (!m_CollisionMesh)
        m_CollisionMesh.reset(new CollisionMeshCache());
    return m_CollisionMesh->GetConvexMesh(this);
}

// Does the cooking ahead of OnAfterLoad, which then only has to create the collision meshes. Usage
// bit 4 asks for the triangle mesh and bit 2 for the convex one, so a value of 6 cooks both.
void Mesh::OnAfterLoadThreaded()
{
    const int flags = (m_MeshUsageFlags & 4 ? CollisionMeshCache::kCookTriangles : 0) |
                      (m_MeshUsageFlags & 2 ? CollisionMeshCache::kCookConvex : 0);
    // Without a usage bit no cache is allocated; a collision mesh can still be made on request
    // later.
    if (flags == 0)
        return;
    if (!m_CollisionMesh)
        m_CollisionMesh.reset(new CollisionMeshCache());
    m_CollisionMesh->Cook(this, flags);
}

// Small numbers for meshes, handed out 1, 2, 3 ... with returned ones reused last-in first-out.
static IDPool& MeshIDPool()
{
    // A function-local static is built on first use, so it does not depend on the order in which
    // static objects of other source files are constructed.
    static IDPool pool;
    return pool;
}

namespace
{
// The pool's array goes back while the allocators exist; a restarted engine starts again from 1.
void CleanupMeshClass()
{
    MeshIDPool().Clear();
}
}

void Mesh::OnAfterLoad(AwakeFromLoadMode mode)
{
    // Data loaded from a file keeps its cooked meshes current; data cooked on the loading thread
    // becomes physics meshes here.
    if (m_CollisionMesh)
        m_CollisionMesh->CreateFromCooked((mode & 1 ? CollisionMeshCache::kCreateKeepsUnchanged : 0) |
                                          (mode & 2 ? CollisionMeshCache::kCreateFromCookedData : 0));
    // The argument only repeats the loaded flag: a readable mesh stays readable, and an unreadable
    // one has its flag set to the value it already has.
    UploadMeshData(!m_IsReadable);
    // Zero means no number yet. A mesh that is loaded again keeps its number, since taking a
    // second one would leave the first never returned to the pool.
    if (m_MeshID == 0)
        m_MeshID = (UInt32)MeshIDPool().Allocate();
}

// Gives up everything that must go on the main thread, and may run more than once: the destructor
// calls it again, and the null buffer and zero ID then skip their parts. Users still linked at
// that point are notified again.
bool Mesh::MainThreadCleanup()
{
    // Users are told first, while the buffer and the collision meshes still exist, so that they
    // can let go of them in their handlers.
    NotifyObjectUsers(kDidDeleteMesh);
    CallIntermediateUsers(m_IntermediateUsers, &MeshIntermediateUser::OnAssetDeleted);
    m_CollisionMesh.reset();
    if (m_VBO)
    {
        if (GfxDevice* device = GetGfxDevicePointer())
            device->DeleteVBO(m_VBO);
        m_VBO = nullptr;
    }
    // Must follow the loss of the buffer. With the old mask left in place GetSharedVBO would think
    // the channels were uploaded and, with clean dirty flags, return the null buffer instead of
    // making a new one.
    m_ChannelsInVBO = 0;
    if (m_MeshID != 0)
        MeshIDPool().Free((int32_t)m_MeshID);
    // Cleared so that a second cleanup cannot return the same number twice, which would let two
    // meshes receive it.
    m_MeshID = 0;
    return true;
}

// The last step of a data change. The flags only accumulate here and are cleared by
// UpdateSharedVBO, so several changes between two draws cost one upload. A call with 0 and false
// sets no flag but still sends the message, which SetBoneWeights uses.
void Mesh::SetChannelsDirty(UInt32 changedChannels, bool indicesChanged)
{
    m_VerticesDirty |= changedChannels != 0;
    m_IndicesDirty |= indicesChanged;
    // Collision shapes and bone boxes derive from positions and triangles, so a new colour or uv
    // leaves them valid.
    if ((changedChannels & kPositionBit) != 0 || indicesChanged)
    {
        if (m_CollisionMesh)
            m_CollisionMesh->MarkChanged();
        // Swapping with an empty vector also frees the memory. GetCachedBonesBounds sees that the
        // size no longer matches the bind poses and builds the boxes again.
        if (!m_BonesBounds.empty())
            std::vector<MinMaxAABB>().swap(m_BonesBounds);
    }
    NotifyObjectUsers(kDidModifyMesh);
}

// Returns the shared buffer holding at least the wanted channels, uploading only if something is
// lacking or out of date. The result is null for a mesh without indices and also when there is no
// device to create a buffer, so callers must test it.
VBO* Mesh::GetSharedVBO(UInt32 wanted)
{
    // The device can lose a buffer's contents; a lost buffer is treated like changed data and
    // filled again from main memory.
    if (m_VBO)
    {
        m_VerticesDirty |= m_VBO->IsVertexBufferLost();
        m_IndicesDirty |= m_VBO->IsIndexBufferLost();
    }
    // An empty request still has to yield a usable buffer, so it counts as a request for
    // positions.
    if (wanted == 0)
        wanted = kPositionBit;
    if ((wanted & ~m_ChannelsInVBO) != 0 || m_VerticesDirty || m_IndicesDirty)
        UpdateSharedVBO(wanted);
    return m_IndexBuffer.empty() ? nullptr : m_VBO;
}

// Waits at most once for each time the flag is set. Without a device there is nothing to wait on
// and the flag is simply cleared.
void Mesh::WaitOnCPUFence()
{
    if (!m_WaitOnCPUFence)
        return;
    if (GfxDevice* device = GetGfxDevicePointer())
        device->WaitOnCPUFence(m_CPUFence);
    m_WaitOnCPUFence = false;
}

// Brings the buffer up to date in a fixed order: wait for the fence, create the buffer if needed,
// upload vertices, upload indices, and clear the flags last.
void Mesh::UpdateSharedVBO(UInt32 channels)
{
    GfxDevice* device = GetGfxDevicePointer();
    if (!device)
        return;
    WaitOnCPUFence();
    // With no indices there is nothing to draw, so the buffer is deleted instead of being kept
    // with stale content. The dirty flags stay set for the time when indices arrive.
    if (m_IndexBuffer.empty())
    {
        if (m_VBO)
            device->DeleteVBO(m_VBO);
        m_VBO = nullptr;
        m_ChannelsInVBO = 0;
        return;
    }
    if (!m_VBO)
    {
        m_VBO = device->CreateVBO();
        // A new buffer is empty, so both halves must be uploaded whatever the flags said before.
        m_VerticesDirty = m_IndicesDirty = true;
    }
    // Unchanged vertices are uploaded again if a channel is asked for that the buffer does not
    // have yet: with mask 3 in the buffer and 8 requested, 8 & ~3 is not 0.
    if (m_VerticesDirty || (channels & ~m_ChannelsInVBO) != 0)
    {
        // The usage hints for vertices and indices are each given before the upload they are meant
        // for.
        if (m_IsDynamic)
            m_VBO->SetVertexStreamMode(0, kStreamModeStreamed);
        const VertexData record = GetVertexBufferData(channels | m_ChannelsInVBO);
        m_VBO->UpdateVertexData(record);
    }
    if (m_IndicesDirty)
    {
        if (m_IsDynamic)
            m_VBO->SetIndicesDynamic(true);
        const IndexBufferData indices = GetIndexBufferData();
        m_VBO->UpdateIndexData(indices.indices, (int)indices.count);
    }
    // Cleared only after the uploads, because GetVertexBufferData may add a colour channel and
    // thereby set the vertex flag again. Clearing earlier would cause a needless second upload on
    // the next request.
    m_VerticesDirty = m_IndicesDirty = false;
    // Requested channels are recorded even if the mesh lacks them, so that asking again does not
    // upload every time. If such a channel is added later, the setter's dirty flag brings it into
    // the buffer.
    m_ChannelsInVBO |= channels;
}

// Adds a colour channel of opaque white when one is asked for and the mesh has none, so that
// multiplying by vertex colour changes nothing. The mesh itself keeps the new channel.
void Mesh::EnsureColorChannel(UInt32 channels)
{
    const UInt32 colour = 1u << kVertexChannelColor;
    if (!(channels & colour) || (m_VertexData.currentChannels & colour))
        return;
    ResizeVerticesDefaultLayout(m_VertexData.vertexCount, m_VertexData.currentChannels | colour);
    // Fetched after the resize, because the vertex block may have been laid out anew. Four bytes
    // of 255 are one opaque white colour.
    StridedPointer p = m_VertexData.GetChannel(kVertexChannelColor);
    for (int i = 0; p.address && i < m_VertexData.vertexCount; ++i)
        std::memset(p.address + (size_t)i * p.stride, 255, 4);
}

// Describes all the mesh's channels for an upload. The mask does not narrow the result; it only
// decides whether a missing colour channel is added first.
VertexData Mesh::GetVertexBufferData(UInt32 channels)
{
    EnsureColorChannel(channels);
    VertexData record = m_VertexData;
    const ChannelInfo& uv = record.channels[kVertexChannelUV];
    // A mesh with uv but no uv2 offers its uv under both names. The two channels then share the
    // same bytes, and only the returned record is changed, so the mesh still counts as having no
    // uv2.
    if (uv.dimension != 0 && record.channels[kVertexChannelUV2].dimension == 0)
    {
        record.channels[kVertexChannelUV2] = uv;
        record.streams[uv.stream].channelMask |= 1u << kVertexChannelUV2;
    }
    return record;
}

// Two bytes make one index, so 12 bytes give a count of 6. The pointer leads into the mesh's own
// index buffer and holds until that buffer changes.
IndexBufferData Mesh::GetIndexBufferData() const
{
    IndexBufferData out;
    if (!m_IndexBuffer.empty())
        out.indices = reinterpret_cast<const UInt16*>(m_IndexBuffer.data());
    out.count = (UInt32)(m_IndexBuffer.size() / 2);
    // Collects one bit for each topology in use. The range test keeps the shift defined, since
    // shifting a 32-bit value by a negative amount or by 32 and more is not.
    for (const SubMesh& sub : m_SubMeshes)
        if (sub.topology >= 0 && sub.topology < 32)
            out.topologyMask |= 1u << sub.topology;
    return out;
}

// Fills a buffer owned by the caller and leaves the shared one and its channel mask alone. Returns
// false without touching the caller's buffer if the mesh has no indices.
bool Mesh::CopyToVBO(UInt32 channels, VBO& vbo)
{
    if (m_IndexBuffer.empty())
        return false;
    vbo.UpdateVertexData(GetVertexBufferData(channels | m_VertexData.currentChannels));
    const IndexBufferData indices = GetIndexBufferData();
    vbo.UpdateIndexData(indices.indices, (int)indices.count);
    return true;
}

void Mesh::UploadMeshData(bool markNoLongerReadable)
{
    if (markNoLongerReadable)
        m_IsReadable = false;
    // Loaded data may bring another skin, so results derived from the previous one are dropped
    // before anything can use them.
    DropBoneCaches();
    RefreshVertexLayout();
    // Skinned meshes are not uploaded here; their shared buffer is made only if something calls
    // GetSharedVBO.
    if (m_Skin.empty())
        UpdateSharedVBO(m_VertexData.currentChannels);
}

template <class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    // The sequence of these calls is the sequence of the stored fields, so moving, adding or
    // removing one changes the format, and the alignment calls belong to it too.
    Super::Transfer(transfer);
    transfer.SetVersion(8);
    transfer.Transfer(m_SubMeshes, "m_SubMeshes", kMetaFlagHideInEditor);
    transfer.Transfer(m_Shapes, "m_Shapes", kMetaFlagHideInEditor);
    transfer.Transfer(m_BindPose, "m_BindPose", kMetaFlagHideInEditor);
    transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", kMetaFlagHideInEditor);
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", kMetaFlagHideInEditor);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", kMetaFlagHideInEditor);
    transfer.Transfer(m_StreamCompression, "m_StreamCompression", kMetaFlagHideInEditor);
    transfer.Transfer(m_IsReadable, "m_IsReadable", kMetaFlagHideInEditor);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", kMetaFlagHideInEditor);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", kMetaFlagHideInEditor);
    transfer.Align();

    // Compressed meshes store their data in m_CompressedMesh; an in-memory copy carries it plain.
    const bool plain = m_MeshCompression == 0 || (transfer.GetOptions() & 0x4000u) != 0;
    // Transferred in both cases to keep the layout the same; for plain data it stays empty when
    // writing.
    CompressedMesh compressed;
    bool vertexDataOk = true;
    if (plain)
    {
        transfer.Transfer(m_IndexBuffer, "m_IndexBuffer", kMetaFlagHideInEditor);
        transfer.Align();
        transfer.Transfer(m_Skin, "m_Skin", kMetaFlagHideInEditor);
        vertexDataOk = TransferVertexData(m_VertexData, transfer, "m_VertexData");
        transfer.Align();
    }
    else
    {
        // The plain fields keep their places in the layout but are passed through empty locals.
        // Writing thus does not store the data twice, and reading leaves the mesh's own arrays to
        // DecompressMesh.
        std::vector<UInt8> indices;
        std::vector<BoneInfluence> skin;
        VertexData vertices;
        transfer.Transfer(indices, "m_IndexBuffer", kMetaFlagHideInEditor);
        transfer.Align();
        transfer.Transfer(skin, "m_Skin", kMetaFlagHideInEditor);
        TransferVertexData(vertices, transfer, "m_VertexData");
        // Whatever was read into the local block is not used and has to be released here.
        vertices.Deallocate();
        transfer.Align();
        // Must run before m_CompressedMesh is transferred just below, which stores the result.
        if constexpr (TransferFunction::kIsWriting)
            CompressMesh(compressed, *this, m_MeshCompression);
    }
    transfer.Transfer(compressed, "m_CompressedMesh", kMetaFlagHideInEditor);
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", kMetaFlagHideInEditor);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kMetaFlagHideInEditor);

    if constexpr (TransferFunction::kIsReading)
    {
        // Each read starts without an error. The first refusal sets the flag, and the later steps
        // test it, so no further check runs on data that has already been thrown away.
        m_ReadFailed = false;
        DropBoneCaches();
        if (!vertexDataOk)
            RefuseLoadedData("its vertex data layout is invalid");
        else if (!plain)
        {
            // The packed vectors are checked before decompression, which relies on each one's
            // stated size agreeing with the bytes it holds.
            const PackedBitVector* all[11] = {&compressed.m_Vertices,    &compressed.m_UV,          &compressed.m_BindPoses,
                                              &compressed.m_Normals,     &compressed.m_Tangents,    &compressed.m_Weights,
                                              &compressed.m_NormalSigns, &compressed.m_TangentSigns, &compressed.m_BoneIndices,
                                              &compressed.m_Triangles,   &compressed.m_Colors};
            for (const PackedBitVector* v : all)
                if (!v->IsConsistent())
                {
                    RefuseLoadedData("a packed bit vector's size does not match its data");
                    break;
                }
            if (!m_ReadFailed)
            {
                if (!DecompressMesh(compressed, *this))
                    RefuseLoadedData("its compressed data is inconsistent");
            }
        }
        // Plain and decompressed data pass through the same checks, since indices and ranges can
        // be wrong in either form.
        if (!m_ReadFailed)
            ValidateLoadedData();
    }
}

QUARN_IMPLEMENT_SERIALIZE(Mesh)

void Mesh::RefuseLoadedData(const char* what)
{
    // Leaves a consistent empty mesh behind, with no vertices and one empty sub-mesh as after
    // construction, so code that goes on to use the object finds no index or range that points
    // outside.
    ErrorString(FormatString("Mesh '%s' can not be loaded: %s.", GetName(), what).c_str());
    m_VertexData.Deallocate();
    m_VertexData = VertexData();
    m_IndexBuffer.clear();
    m_SubMeshes.assign(1, SubMesh());
    m_Skin.clear();
    m_Shapes.Clear();
    m_BindPose.clear();
    m_BoneNameHashes.clear();
    m_LocalAABB = AABB();
    m_ReadFailed = true;
}

// Checks the ranges and indices that other methods use without testing them again. On the first
// violation the mesh is emptied and false is returned.
bool Mesh::ValidateLoadedData()
{
    const size_t vertexCount = (size_t)m_VertexData.vertexCount;
    if (m_IndexBuffer.size() % 2 != 0)
        return RefuseLoadedData("its index buffer has an odd byte count"), false;
    // The sum is taken in 64 bits because it could wrap in 32: a first byte of 0xFFFFFFFE plus one
    // index of 2 bytes would become 0 and pass. The start must be even because the range is read
    // as 16-bit values.
    for (const SubMesh& s : m_SubMeshes)
        if ((UInt64)s.firstByte + 2ull * s.indexCount > m_IndexBuffer.size() || (s.firstByte & 1u) != 0)
            return RefuseLoadedData("a sub-mesh lies outside the index buffer"), false;
    for (size_t i = 0; i + 1 < m_IndexBuffer.size(); i += 2)
    {
        // Joins the low and the high byte: 0x34 followed by 0x12 gives 0x1234, or 4660.
        const UInt32 index = (UInt32)m_IndexBuffer[i] | ((UInt32)m_IndexBuffer[i + 1] << 8);
        if (index >= vertexCount)
            return RefuseLoadedData("an index refers to a vertex past the vertex count"), false;
    }
    if (!m_Skin.empty() && m_Skin.size() != vertexCount)
        return RefuseLoadedData("its skin does not have one record per vertex"), false;
    // Bone indices are compared with the number of bind poses. Without bind poses there is no bone
    // count to compare with, and only negative indices are refused.
    for (const BoneInfluence& b : m_Skin)
        for (int k = 0; k < 4; ++k)
            if (b.boneIndex[k] < 0 || (!m_BindPose.empty() && (size_t)b.boneIndex[k] >= m_BindPose.size()))
                return RefuseLoadedData("a bone index is out of range"), false;
    for (const BlendShapeVertex& v : m_Shapes.vertices)
        if (v.index >= vertexCount)
            return RefuseLoadedData("a blend shape refers to a vertex past the vertex count"), false;
    for (const MeshBlendShape& s : m_Shapes.shapes)
        if ((UInt64)s.firstVertex + s.vertexCount > m_Shapes.vertices.size())
            return RefuseLoadedData("a blend shape frame lies outside its vertices"), false;
    // Negative values are refused before the conversion to 64 bits, where a frame index of -1 with
    // a count of 1 would wrap to a sum of 0 and seem valid.
    for (const MeshBlendShapeChannel& c : m_Shapes.channels)
        if (c.frameIndex < 0 || c.frameCount < 0 || (UInt64)c.frameIndex + (UInt64)c.frameCount > m_Shapes.shapes.size())
            return RefuseLoadedData("a blend shape channel lies outside its frames"), false;
    return true;
}

// ---- Vertex data -------------------------------------------------------------------------------

VertexData::StreamLayout Mesh::SelectStreamLayout() const
{
    VertexData::StreamLayout layout;
    // A mesh with bones or blend shapes gets the rewritten channels in a stream of their own, so
    // that deforming it does not touch colour and uv.
    if (!m_Skin.empty() || !m_Shapes.channels.empty())
    {
        layout.masks[0] = kSkinnedStream0;
        layout.masks[1] = kSkinnedStream1;
    }
    else
        layout = GetStaticStreamLayout();
    return layout;
}

VertexData::ChannelFormats Mesh::SelectChannelFormats() const
{
    int table = 0;
    // Half floats need support by the device. Without it, or with any other compression value, the
    // full-float table 0 applies.
    if (gGraphicsCaps.hasVertexHalfFloat && (m_StreamCompression == 1 || m_StreamCompression == 2))
        table = m_StreamCompression;
    VertexData::ChannelFormats formats;
    std::memcpy(formats.pairs, kFormatTables[table], sizeof(formats.pairs));
    return formats;
}

// Lays the vertex block out anew only if the count, channels, streams or formats differ, so
// repeated calls with the same arguments cost little. Returns the channels that were added: going
// from mask 1 to mask 9 returns 8.
UInt32 Mesh::ResizeVertices(int count, UInt32 mask, const VertexData::StreamLayout& layout,
                            const VertexData::ChannelFormats& formats)
{
    const UInt32 before = m_VertexData.currentChannels;
    if (count != m_VertexData.vertexCount || mask != before || !m_VertexData.ConformsToStreamLayout(layout) ||
        !m_VertexData.HasChannelFormats(formats))
    {
        m_VertexData.Resize(count, mask, layout, formats);
        m_VerticesDirty = true;
        // A skin must have one record per vertex, so it follows the vertex count. An empty skin
        // stays empty, since that is what marks a mesh as not skinned.
        if (!m_Skin.empty())
            m_Skin.resize((size_t)count);
    }
    return m_VertexData.currentChannels & ~before;
}

// Uses the layout and formats that suit the mesh's present skin, shapes and compression. Channel
// pointers taken before the call must not be used after it.
UInt32 Mesh::ResizeVerticesDefaultLayout(int count, UInt32 mask)
{
    return ResizeVertices(count, mask, SelectStreamLayout(), SelectChannelFormats());
}

// Gives the vertices from first up to, but not including, end a neutral value in every channel
// except positions: white for colour, a copy of uv for uv2 and zero otherwise. Channels in a
// reduced format are left out.
void Mesh::FillDefaultChannelData(int first, int end)
{
    const VertexData& vd = m_VertexData;
    for (int c = kVertexChannelNormal; c < kVertexChannelCount; ++c)
    {
        StridedPointer p = vd.GetChannel(c);
        if (!p.address || vd.channels[c].format != GetDefaultChannelFormat(c))
            continue;
        for (int v = first; v < end; ++v)
        {
            UInt8* at = p.address + (size_t)v * p.stride;
            if (c == kVertexChannelColor)
                std::memset(at, 255, 4);
            else if (c == kVertexChannelUV2 && vd.channels[kVertexChannelUV].dimension != 0 &&
                     vd.channels[kVertexChannelUV].format == kChannelFormatFloat)
            {
                StridedPointer uv = vd.GetChannel(kVertexChannelUV);
                // Eight bytes are the two floats of one uv. The outer loop handles uv before uv2,
                // so the copied value has already been filled in for this vertex.
                std::memcpy(at, uv.address + (size_t)v * uv.stride, 8);
            }
            else
                std::memset(at, 0, (size_t)GetChannelFormatSize(vd.channels[c].format) * vd.channels[c].dimension);
        }
    }
}

// Packed elements of Size bytes into a strided channel, four at a time.
template <size_t Size>
static void CopyToStrided(UInt8* out, size_t stride, const UInt8* in, size_t count)
{
    // Size is a template argument, so each copy has a length known at compile time. With 10
    // elements two rounds copy 8 and the second loop copies the last 2. The input must not overlap
    // the output.
    size_t i = 0;
    for (; i + 4 <= count; i += 4, out += 4 * stride, in += 4 * Size)
    {
        std::memcpy(out, in, Size);
        std::memcpy(out + stride, in + Size, Size);
        std::memcpy(out + 2 * stride, in + 2 * Size, Size);
        std::memcpy(out + 3 * stride, in + 3 * Size, Size);
    }
    for (; i < count; ++i, out += stride, in += Size)
        std::memcpy(out, in, Size);
}

// Replaces the positions and, if the count differs, resizes the other channels with them. The
// tests come before the first change, so a refused call leaves the mesh as it was.
void Mesh::SetVertices(const Vector3f* data, size_t count)
{
    if (m_StreamCompression != 0)
        return;
    // The largest accepted count is 65535, so every vertex can be named by a 16-bit index.
    if (count >= 65536)
    {
        ErrorString("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
        return;
    }
    const int old = m_VertexData.vertexCount;
    // Only a smaller count can leave existing indices without their vertex, so the index buffer is
    // scanned in that case alone.
    if ((int)count < old)
        for (size_t i = 0; i + 1 < m_IndexBuffer.size(); i += 2)
            if (((UInt32)m_IndexBuffer[i] | ((UInt32)m_IndexBuffer[i + 1] << 8)) >= count)
            {
                ErrorString("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                            "referenced by the triangles array.");
                return;
            }
    if ((int)count != old)
    {
        ResizeVerticesDefaultLayout((int)count, m_VertexData.currentChannels | kPositionBit);
        // The vertices gained by growing have no data in the other channels yet; they receive
        // defaults, while those before old keep their values.
        if (old != 0 && (int)count > old && (m_VertexData.currentChannels & ~kPositionBit) != 0)
            FillDefaultChannelData(old, (int)count);
    }
    const StridedPointer p = m_VertexData.GetChannel(kVertexChannelPosition);
    CopyToStrided<12>(p.address, p.stride, reinterpret_cast<const UInt8*>(data), count);
    SetChannelsDirty(kPositionBit, false);
    // With an unchanged count the bounds are left as they are, so a caller that moves vertices
    // within the same count has to call RecalculateBounds itself.
    if ((int)count != old)
        RecalculateBounds();
}

// The common path of the setters for normals, tangents, uv and colours. Returns true only if data
// was written; removing the channel also returns false. The input is tightly packed, with
// elementSize bytes per vertex.
bool Mesh::SetChannel(int channel, const char* name, const void* data, size_t count, size_t elementSize)
{
    if (m_StreamCompression != 0)
        return false;
    const UInt32 bit = 1u << channel;
    // Null or empty input means that the channel is to be removed, not that an error occurred.
    if (data == nullptr || count == 0)
    {
        ResizeVerticesDefaultLayout(m_VertexData.vertexCount, m_VertexData.currentChannels & ~bit);
        SetChannelsDirty(bit, false);
        return false;
    }
    if (count != (size_t)m_VertexData.vertexCount)
    {
        ErrorString(FormatString("Mesh.%s is out of bounds. The supplied array needs to be the same size as the "
                           "Mesh.vertices array.", name).c_str());
        return false;
    }
    // The channel is added on first use, before its pointer is fetched further down.
    if (!(m_VertexData.currentChannels & bit))
        ResizeVerticesDefaultLayout(m_VertexData.vertexCount, m_VertexData.currentChannels | bit);
    if (m_VertexData.channels[channel].format != GetDefaultChannelFormat(channel))
        return false;  // a reduced-precision layout: setters do nothing (stream compression)
    StridedPointer p = m_VertexData.GetChannel(channel);
    const UInt8* in = static_cast<const UInt8*>(data);
    switch (elementSize)
    {
        case 4: CopyToStrided<4>(p.address, p.stride, in, count); break;
        case 8: CopyToStrided<8>(p.address, p.stride, in, count); break;
        case 12: CopyToStrided<12>(p.address, p.stride, in, count); break;
        default: CopyToStrided<16>(p.address, p.stride, in, count); break;
    }
    SetChannelsDirty(bit, false);
    return true;
}

void Mesh::SetNormals(const Vector3f* data, size_t count) { SetChannel(kVertexChannelNormal, "normals", data, count, 12); }
void Mesh::SetTangents(const Vector4f* data, size_t count) { SetChannel(kVertexChannelTangent, "tangents", data, count, 16); }
// Index 0 is uv; any other index means uv2.
void Mesh::SetUV(int index, const Vector2f* data, size_t count)
{
    SetChannel(index == 0 ? kVertexChannelUV : kVertexChannelUV2, index == 0 ? "uv" : "uv2", data, count, 8);
}
void Mesh::SetColors32(const PackedColorRGBA* data, size_t count) { SetChannel(kVertexChannelColor, "colors", data, count, 4); }

PackedColorRGBA ConvertColorToColor32(const ColorRGBAf& color)
{
    auto byte = [](float v) -> uint8_t {
        if (!(v > 0.0f))
            return 0;  // NaN and negatives
        if (v > 1.0f)
            v = 1.0f;
        // Adding a half makes the truncating cast round to nearest: 0.5 gives 127.5 + 0.5 = 128,
        // and 1.0 gives 255.5, which is cut to 255.
        return (uint8_t)(v * 255.0f + 0.5f);
    };
    PackedColorRGBA out;
    out.r = byte(color.r);
    out.g = byte(color.g);
    out.b = byte(color.b);
    out.a = byte(color.a);
    return out;
}

void Mesh::SetColors(const ColorRGBAf* data, size_t count)
{
    // These cases are passed on so that SetChannel removes the channel or reports the wrong count.
    // It returns before reading the data in each of them, which matters because the elements here
    // are 16 bytes long and not the 4 it is told.
    if (data == nullptr || count == 0 || count != (size_t)m_VertexData.vertexCount)
    {
        SetChannel(kVertexChannelColor, "colors", data, count, 4);
        return;
    }
    std::vector<PackedColorRGBA> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = ConvertColorToColor32(data[i]);
    SetChannel(kVertexChannelColor, "colors", bytes.data(), count, 4);
}

// The caller provides room for one entry per vertex. Nothing is written without a position
// channel. A plain copy is enough because all three format tables keep positions as three full
// floats.
void Mesh::GetVertices(Vector3f* out) const
{
    StridedPointer p = m_VertexData.GetChannel(kVertexChannelPosition);
    for (int i = 0; p.address && i < m_VertexData.vertexCount; ++i)
        std::memcpy(&out[i], p.address + (size_t)i * p.stride, 12);
}

void Mesh::GetUV(int index, Vector2f* out) const
{
    const int channel = index == 0 ? kVertexChannelUV : kVertexChannelUV2;
    StridedPointer p = m_VertexData.GetChannel(channel);
    const bool half = m_VertexData.channels[channel].format == kChannelFormatFloat16;
    for (int i = 0; p.address && i < m_VertexData.vertexCount; ++i)
    {
        const UInt8* at = p.address + (size_t)i * p.stride;
        if (half)
        {
            // Reduced-precision layouts store uv as half floats: converted, not reinterpreted.
            UInt16 h[2];
            // One uv is two 16-bit values here, so 4 bytes are read where the full format has 8.
            std::memcpy(h, at, 4);
            out[i] = Vector2f(HalfToFloat(h[0]), HalfToFloat(h[1]));
        }
        else
            std::memcpy(&out[i], at, 8);
    }
}

void Mesh::GetColors32(PackedColorRGBA* out) const
{
    StridedPointer p = m_VertexData.GetChannel(kVertexChannelColor);
    for (int i = 0; p.address && i < m_VertexData.vertexCount; ++i)
        std::memcpy(&out[i], p.address + (size_t)i * p.stride, 4);
}

void Mesh::GetColors(ColorRGBAf* out) const
{
    StridedPointer p = m_VertexData.GetChannel(kVertexChannelColor);
    for (int i = 0; p.address && i < m_VertexData.vertexCount; ++i)
    {
        const UInt8* c = p.address + (size_t)i * p.stride;
        // The inverse of ConvertColorToColor32: a byte of 128 becomes about 0.502, and converting
        // that back gives 128 again.
        out[i] = ColorRGBAf(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f);
    }
}

// ---- Sub-meshes and indices ----------------------------------------------------------------------

// The smallest and largest of n > 0 16-bit indices.
static void IndexRange(const UInt16* indices, size_t n, UInt32& lo, UInt32& hi)
{
    // lo and hi are widened rather than set, so callers start them at 0xFFFFFFFF and 0. That also
    // lets the vector part and the remainder loop add to the same result.
    size_t i = 0;
#if defined(__SSE2__)
    if (n >= 8)
    {
        // Signed 16-bit min/max on values shifted by 0x8000 order them as unsigned.
        const __m128i bias = _mm_set1_epi16((short)0x8000);
        // The smallest value starts at the signed maximum and the largest at the signed minimum,
        // so the first block replaces both.
        __m128i mn = _mm_set1_epi16(0x7FFF), mx = _mm_set1_epi16((short)0x8000);
        for (; i + 8 <= n; i += 8)
        {
            // The shift maps 0 to -32768 and 65535 to 32767, which keeps the order. The same
            // operation undoes it when the results are stored.
            const __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i)), bias);
            mn = _mm_min_epi16(mn, v);
            mx = _mm_max_epi16(mx, v);
        }
        alignas(16) UInt16 a[8], b[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(a), _mm_xor_si128(mn, bias));
        _mm_store_si128(reinterpret_cast<__m128i*>(b), _mm_xor_si128(mx, bias));
        for (int k = 0; k < 8; ++k)
        {
            lo = std::min(lo, (UInt32)a[k]);
            hi = std::max(hi, (UInt32)b[k]);
        }
    }
#endif
    for (; i < n; ++i)
    {
        lo = std::min(lo, (UInt32)indices[i]);
        hi = std::max(hi, (UInt32)indices[i]);
    }
}

// True when each of the n 32-bit indices is below the limit.
static bool AllIndicesBelow(const UInt32* indices, size_t n, UInt32 limit)
{
    // Handled apart because limit - 1 would wrap to 0xFFFFFFFF below, and then every index would
    // pass.
    if (limit == 0)
        return n == 0;
    size_t i = 0;
    UInt32 largest = 0;
#if defined(__SSE2__)
    // Signed compares on values shifted by 2^31 order them as unsigned.
    const __m128i bias = _mm_set1_epi32((int)0x80000000u);
    // SSE2 has a greater-than compare but no greater-or-equal, so "at least limit" is tested as
    // "greater than limit - 1".
    const __m128i last = _mm_xor_si128(_mm_set1_epi32((int)(limit - 1)), bias);
    __m128i over = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8)
    {
        const __m128i a = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i)), bias);
        const __m128i b = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i + 4)), bias);
        // Failures are gathered and tested once after the loop, which keeps a branch out of it;
        // valid input, the usual case, has to be read to the end anyway.
        over = _mm_or_si128(over, _mm_or_si128(_mm_cmpgt_epi32(a, last), _mm_cmpgt_epi32(b, last)));
    }
    if (_mm_movemask_epi8(over) != 0)
        return false;
#endif
    for (; i < n; ++i)
        largest = std::max(largest, indices[i]);
    return largest < limit;
}

// Narrows 32-bit indices below 65536 to 16 bits.
static void NarrowIndices(const UInt32* in, size_t n, UInt16* out)
{
    size_t i = 0;
#if defined(__SSE2__)
    // Shifted by 2^15 the values fit signed 16 bits, which the saturating pack keeps unchanged.
    const __m128i shift32 = _mm_set1_epi32(0x8000), shift16 = _mm_set1_epi16((short)0x8000);
    // SSE2 can pack 32 to 16 bits only with signed saturation, hence the shift there and back:
    // 65535 becomes 32767, is packed unchanged, and the XOR turns it into 0xFFFF again.
    for (; i + 8 <= n; i += 8)
    {
        const __m128i a = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), shift32);
        const __m128i b = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 4)), shift32);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_xor_si128(_mm_packs_epi32(a, b), shift16));
    }
#endif
    for (; i < n; ++i)
        out[i] = (UInt16)in[i];
}

// The min and max of count > 0 positions: vertices first .. first + count - 1, or those the
// indices name.
static void PositionBox(const StridedPointer& p, size_t first, size_t count, const UInt16* indices, Vector3f& outMin,
                        Vector3f& outMax)
{
    const UInt8* base = p.address;
    const size_t stride = p.stride;
    // The fourth lane takes whatever bytes follow a position in memory; it is computed along with
    // the others and never used.
    float mn[4], mx[4];
#if defined(__SSE2__)
    // Four floats per position: the block's 16 spare bytes make reading past the last one safe.
    const auto load = [&](size_t i) {
        return _mm_loadu_ps(reinterpret_cast<const float*>(base + (indices ? indices[i] : first + i) * stride));
    };
    // Starting from the first position avoids artificial extreme values, and is why count must not
    // be 0. Four separate pairs let the min and max operations of one round run independently;
    // they are merged at the end.
    __m128 lo0 = load(0), hi0 = lo0, lo1 = lo0, hi1 = lo0, lo2 = lo0, hi2 = lo0, lo3 = lo0, hi3 = lo0;
    size_t i = 1;
    // Begins at 1 because position 0 is already in. With a count of 10 the rounds start at 1 and
    // 5, and the next loop takes position 9.
    for (; i + 3 < count; i += 4)
    {
        const __m128 a = load(i), b = load(i + 1), c = load(i + 2), d = load(i + 3);
        lo0 = _mm_min_ps(lo0, a);
        hi0 = _mm_max_ps(hi0, a);
        lo1 = _mm_min_ps(lo1, b);
        hi1 = _mm_max_ps(hi1, b);
        lo2 = _mm_min_ps(lo2, c);
        hi2 = _mm_max_ps(hi2, c);
        lo3 = _mm_min_ps(lo3, d);
        hi3 = _mm_max_ps(hi3, d);
    }
    for (; i < count; ++i)
    {
        const __m128 a = load(i);
        lo0 = _mm_min_ps(lo0, a);
        hi0 = _mm_max_ps(hi0, a);
    }
    lo0 = _mm_min_ps(lo0, lo2);
    hi0 = _mm_max_ps(hi0, hi2);
    lo1 = _mm_min_ps(lo1, lo3);
    hi1 = _mm_max_ps(hi1, hi3);
    _mm_storeu_ps(mn, _mm_min_ps(lo0, lo1));
    _mm_storeu_ps(mx, _mm_max_ps(hi0, hi1));
#else
    const auto at = [&](size_t i) { return reinterpret_cast<const float*>(base + (indices ? indices[i] : first + i) * stride); };
    for (int k = 0; k < 3; ++k)
        mn[k] = mx[k] = at(0)[k];
    for (size_t i = 1; i < count; ++i)
        for (int k = 0; k < 3; ++k)
        {
            mn[k] = std::min(mn[k], at(i)[k]);
            mx[k] = std::max(mx[k], at(i)[k]);
        }
#endif
    outMin = Vector3f(mn[0], mn[1], mn[2]);
    outMax = Vector3f(mx[0], mx[1], mx[2]);
}

// Box of the vertices the indices name, or of all vertices if indices is null, in which case count
// is ignored. Also reports the vertex range: indices between 4 and 9 give a first vertex of 4 and
// a count of 6. A caller that has already scanned the indices passes the range to save a second
// scan.
AABB Mesh::ComputeBoundsOf(const UInt16* indices, size_t count, UInt32* firstVertex, UInt32* vertexCount,
                           const UInt32* knownRange) const
{
    const StridedPointer p = m_VertexData.GetChannel(kVertexChannelPosition);
    const size_t n = indices ? count : (size_t)m_VertexData.vertexCount;
    if (firstVertex)
        *firstVertex = 0;
    if (vertexCount)
        *vertexCount = 0;
    if (n == 0)
        return AABB();
    // The neutral start values that IndexRange expects.
    UInt32 lo = 0xFFFFFFFFu, hi = 0;
    if (indices && knownRange)
    {
        lo = knownRange[0];
        hi = knownRange[1];
    }
    else if (indices)
        IndexRange(indices, n, lo, hi);
    else
    {
        lo = 0;
        hi = (UInt32)n - 1;
    }
    if (firstVertex)
        *firstVertex = lo;
    if (vertexCount)
        *vertexCount = hi - lo + 1;
    // The vertex range has been reported by now, so it is correct even for a mesh without
    // positions; only the box is empty.
    if (!p.address)
        return AABB();
    const size_t span = (size_t)(hi - lo) + 1;
    const bool sequential = indices == nullptr;
    Vector3f vmin, vmax;
    if (sequential)
        PositionBox(p, lo, span, nullptr, vmin, vmax);
    else
        PositionBox(p, 0, n, indices, vmin, vmax);
    // A box is stored as centre and half size: a minimum of 1 and a maximum of 5 give centre 3 and
    // extent 2.
    return AABB((vmin + vmax) * 0.5f, (vmax - vmin) * 0.5f);
}

// ComputeBounds itself is silent; this is the form that also tells the users.
void Mesh::RecalculateBounds()
{
    ComputeBounds();
    NotifyBoundsChanged();
}

// Replaces the bounds of the whole mesh only; the boxes of the sub-meshes stay as they were.
void Mesh::SetBounds(const AABB& bounds)
{
    m_LocalAABB = bounds;
    NotifyBoundsChanged();
}

// Computes the box of the mesh, widens it by the blend shapes, and then refreshes each sub-mesh's
// vertex range and box, which cover the undeformed positions.
void Mesh::ComputeBounds()
{
    m_LocalAABB = ComputeBoundsOf(nullptr, 0, nullptr, nullptr);
    const StridedPointer p = m_VertexData.GetChannel(kVertexChannelPosition);
    if (p.address && !m_Shapes.vertices.empty())
    {
        Vector3f mn = m_LocalAABB.GetMin(), mx = m_LocalAABB.GetMax();
        for (const BlendShapeVertex& v : m_Shapes.vertices)
        {
            if (v.index >= (UInt32)m_VertexData.vertexCount)
                continue;
            // Blend shape data holds offsets, so each is added to its base position; every one is
            // tried at full strength and on its own.
            const Vector3f q = p.At<Vector3f>(v.index) + v.vertex;
            mn = Vector3f(std::min(mn.x, q.x), std::min(mn.y, q.y), std::min(mn.z, q.z));
            mx = Vector3f(std::max(mx.x, q.x), std::max(mx.y, q.y), std::max(mx.z, q.z));
        }
        m_LocalAABB = AABB((mn + mx) * 0.5f, (mx - mn) * 0.5f);
    }
    for (int s = 0; s < (int)m_SubMeshes.size(); ++s)
        ComputeSubMeshRangeAndBounds(s);
}

// The known range, if given, must be the smallest and largest index of exactly this sub-mesh. A
// sub-mesh without indices gets a zero range and an empty box.
void Mesh::ComputeSubMeshRangeAndBounds(int s, const UInt32* knownRange)
{
    SubMesh& sub = m_SubMeshes[s];
    const UInt16* indices =
        sub.indexCount && sub.firstByte < m_IndexBuffer.size() ? reinterpret_cast<const UInt16*>(m_IndexBuffer.data() + sub.firstByte) : nullptr;
    if (!indices)
    {
        sub.firstVertex = sub.vertexCount = 0;
        sub.localAABB = AABB();
        return;
    }
    sub.localAABB = ComputeBoundsOf(indices, sub.indexCount, &sub.firstVertex, &sub.vertexCount, knownRange);
}

// Replaces the indices of one sub-mesh from 16-bit or 32-bit input. The checks come before the
// first change, so a false result leaves the mesh as it was. The input must not lie in the mesh's
// own index buffer, which is resized before the indices are copied.
bool Mesh::SetIndicesWithOptions(const void* indices, size_t count, int s, int topology, int options)
{
    if (indices == nullptr && count != 0)
        return ErrorString("failed setting triangles. triangles is NULL"), false;
    if (s < 0 || s >= (int)m_SubMeshes.size())
        return ErrorString("Failed setting triangles. Submesh index is out of bounds."), false;
    if (topology == kPrimitiveTriangles && count % 3 != 0)
        return ErrorString("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."), false;
    const bool narrow = (options & kSetIndices16Bit) != 0;
    const UInt32* wide = static_cast<const UInt32*>(indices);
    bool inside = true;
    if (narrow)
    {
        UInt32 smallest = 0xFFFFFFFFu, largest = 0;
        if (count)
            IndexRange(static_cast<const UInt16*>(indices), count, smallest, largest);
        // Testing the largest index is enough, as the values are unsigned. An empty list passes
        // even if the mesh has no vertices.
        inside = count == 0 || largest < (UInt32)m_VertexData.vertexCount;
    }
    else
        inside = AllIndicesBelow(wide, count, (UInt32)m_VertexData.vertexCount);
    if (!inside)
        return ErrorString("Failed setting triangles. Some indices are referencing out of bounds vertices."), false;
    // The sub-mesh's range becomes 2 × count bytes; the later sub-meshes move with it.
    SubMesh& sub = m_SubMeshes[s];
    // Example: a sub-mesh at byte 12 with 6 indices ends at byte 24. Setting 9 indices inserts 18
    // - 12 = 6 bytes there, and the sub-mesh that began at 24 moves to 30.
    const size_t oldBytes = 2u * sub.indexCount, newBytes = 2u * count;
    const size_t end = sub.firstByte + oldBytes;
    // Bytes are removed or added at the end of the range, so earlier sub-meshes keep their places.
    // The buffer may move in memory, so the write pointer is taken only afterwards.
    if (newBytes < oldBytes)
        m_IndexBuffer.erase(m_IndexBuffer.begin() + (ptrdiff_t)(sub.firstByte + newBytes), m_IndexBuffer.begin() + (ptrdiff_t)end);
    else
        m_IndexBuffer.insert(m_IndexBuffer.begin() + (ptrdiff_t)end, newBytes - oldBytes, 0);
    sub.indexCount = (UInt32)count;
    sub.topology = topology;
    // Sub-meshes lie one behind the other in list order, so each start follows from the one before
    // it; the loop must therefore run upwards.
    for (size_t k = (size_t)s + 1; k < m_SubMeshes.size(); ++k)
        m_SubMeshes[k].firstByte = m_SubMeshes[k - 1].firstByte + 2u * m_SubMeshes[k - 1].indexCount;
    // The buffer holds little-endian 16-bit indices, the machine's own order.
    UInt16* out = reinterpret_cast<UInt16*>(m_IndexBuffer.data() + sub.firstByte);
    if (narrow)
    {
        if (count != 0)  // with no indices the source may be null and the buffer empty
            std::memcpy(out, indices, 2 * count);
    }
    else if (m_VertexData.vertexCount <= 65536)
        NarrowIndices(wide, count, out);
    else
        for (size_t i = 0; i < count; ++i)
            out[i] = (UInt16)wide[i];  // the low 16 bits
    if (options & kSetIndicesWholeRange)
    {
        m_SubMeshes[0].firstVertex = 0;
        m_SubMeshes[0].vertexCount = (UInt32)m_VertexData.vertexCount;
        m_SubMeshes[0].localAABB = m_LocalAABB;
    }
    else
    {
        // The sub-mesh's vertex range, from the indices as stored.
        UInt32 range[2] = {0xFFFFFFFFu, 0};
        // The scan reads the stored 16-bit values, whatever the width of the input was, and its
        // result spares ComputeSubMeshRangeAndBounds a second pass.
        if (count)
            IndexRange(out, count, range[0], range[1]);
        ComputeSubMeshRangeAndBounds(s, count ? range : nullptr);
        NotifyBoundsChanged();
    }
    if ((options & kSetIndicesDirtyCollision) && m_CollisionMesh)
        m_CollisionMesh->MarkChanged();
    SetChannelsDirty(0, true);
    return true;
}

// A negative count is ignored, and 0 removes even the first sub-mesh, after which
// SetIndicesWithOptions refuses every index until the count is raised.
void Mesh::SetSubMeshCount(int n)
{
    if (n < 0)
        return;
    const int count = (int)m_SubMeshes.size();
    if (n == 0)
    {
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
        m_IndicesDirty = true;
    }
    else if (n < count)
    {
        // Relies on the sub-meshes being stored in order: with starts at 0, 12 and 30, keeping two
        // cuts the buffer to 30 bytes.
        m_IndexBuffer.resize(m_SubMeshes[n].firstByte);
        m_SubMeshes.resize((size_t)n);
        m_IndicesDirty = true;
    }
    else if (n > count)
    {
        SubMesh added;
        // Added sub-meshes are empty and all begin at the end of the buffer. Giving one of them
        // indices moves those after it.
        added.firstByte = (UInt32)m_IndexBuffer.size();
        m_SubMeshes.resize((size_t)n, added);
        RecalculateBounds();
    }
}

void StripToTriangles(const UInt16* strip, size_t count, std::vector<UInt32>& out)
{
    // Written as i + 2 < count because count - 2 would wrap for fewer than two indices.
    for (size_t i = 0; i + 2 < count; ++i)
    {
        const UInt32 a = strip[i], b = strip[i + 1], c = strip[i + 2];
        // Strips repeat indices to join separate pieces, and the resulting triangles have no area.
        // Skipping one does not disturb the winding, since that depends on the position i in the
        // strip and not on the triangles emitted.
        if (a == b || b == c || a == c)
            continue;
        // Every second triangle of a strip runs the other way round, so its first two corners are
        // swapped: 0 1 2 3 gives (0, 1, 2) and (2, 1, 3).
        if (i & 1)
            out.insert(out.end(), {b, a, c});
        else
            out.insert(out.end(), {a, b, c});
    }
}

// Appends without clearing, so that GetTriangles can collect all sub-meshes in one list. An
// invalid sub-mesh or topology logs an error and adds nothing.
void Mesh::AppendSubMeshTriangles(std::vector<UInt32>& out, int s) const
{
    if (s < 0 || s >= (int)m_SubMeshes.size())
        {
        ErrorString("Failed getting triangles. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& sub = m_SubMeshes[s];
    const UInt16* in = reinterpret_cast<const UInt16*>(m_IndexBuffer.data() + sub.firstByte);
    const size_t n = sub.indexCount;
    switch (sub.topology)
    {
        case kPrimitiveTriangles:
            out.insert(out.end(), in, in + n);
            break;
        case kPrimitiveTriangleStrip:
            StripToTriangles(in, n, out);
            break;
        // Each quad is split along the diagonal from its first to its third corner: 0 1 2 3 gives
        // (0, 1, 2) and (0, 2, 3).
        case kPrimitiveQuads:
            // Whole quads only: a trailing partial quad is dropped.
            for (size_t q = 0; q + 4 <= n; q += 4)
                out.insert(out.end(), {(UInt32)in[q], (UInt32)in[q + 1], (UInt32)in[q + 2], (UInt32)in[q], (UInt32)in[q + 2],
                                       (UInt32)in[q + 3]});
            break;
        default:
            ErrorString("Failed getting triangles. Submesh topology is lines or points.");
            break;
    }
}

// Joins the triangles of the sub-meshes in order. One made of lines or points logs an error and is
// passed over, and the others still follow.
void Mesh::GetTriangles(std::vector<UInt32>& out) const
{
    out.clear();
    for (int s = 0; s < (int)m_SubMeshes.size(); ++s)
        AppendSubMeshTriangles(out, s);
}

void Mesh::GetSubMeshTriangles(std::vector<UInt32>& out, int s) const
{
    out.clear();
    AppendSubMeshTriangles(out, s);
}

// Null also for an empty sub-mesh at the end of the buffer, where there is nothing to point at.
// The pointer holds until the index buffer is changed.
const UInt16* Mesh::GetSubMeshIndexPointer(int i) const
{
    if (i < 0 || i >= (int)m_SubMeshes.size() || m_SubMeshes[i].firstByte >= m_IndexBuffer.size())
        return nullptr;
    return reinterpret_cast<const UInt16*>(m_IndexBuffer.data() + m_SubMeshes[i].firstByte);
}

// Unlike GetSubMeshTriangles this returns the indices as stored, for any topology: a strip stays a
// strip.
void Mesh::GetIndices(std::vector<UInt32>& out, int s) const
{
    out.clear();
    if (s < 0 || s >= (int)m_SubMeshes.size())
        {
        ErrorString("Failed getting indices. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& sub = m_SubMeshes[s];
    const UInt16* in = reinterpret_cast<const UInt16*>(m_IndexBuffer.data() + sub.firstByte);
    out.assign(in, in + sub.indexCount);
}

// Returns the mesh to one empty sub-mesh without vertices, skin or blend shapes; bind poses and
// bone name hashes stay.
void Mesh::Clear(bool keepVertexLayout)
{
    // Remembered before the vertex data is reset, because the removed channels are what
    // SetChannelsDirty must be told about at the end.
    const UInt32 oldChannels = m_VertexData.currentChannels;
    m_SubMeshes.assign(1, SubMesh());
    m_Shapes.Clear();
    m_IndexBuffer.clear();
    if (m_VertexData.vertexCount > 0)
    {
        // Only the vertex count drops to 0 here. Channels, streams and formats are passed back
        // unchanged, so refilling the mesh finds the same layout.
        if (keepVertexLayout)
            ResizeVertices(0, m_VertexData.currentChannels, m_VertexData.GetStreamLayout(), m_VertexData.GetChannelFormats());
        else
        {
            m_VertexData.Deallocate();
            m_VertexData = VertexData();
        }
    }
    m_Skin.clear();
    DropBoneCaches();
    SetChannelsDirty(oldChannels, true);
}

// Takes one record per vertex, or a count of 0 to remove the skin. Input that fails a check leaves
// the old skin in place; only the caches are gone by then, and they are rebuilt on demand.
bool Mesh::SetBoneWeights(const BoneInfluence* data, size_t count)
{
    DropBoneCaches();
    if (count != 0 && count != (size_t)m_VertexData.vertexCount)
    {
        ErrorString("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.");
        return false;
    }
    // Indices are later converted to unsigned and used to address bones, where a negative one
    // would become a huge number.
    for (size_t i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k)
            if (data[i].boneIndex[k] < 0)
            {
                ErrorString("Mesh.boneWeights holds a negative bone index.");
                return false;
            }
    if (count)
    {
        m_Skin.assign(data, data + count);
        // No vertex channel has changed, so the mask is 0 and the call serves to send the users
        // the change message.
        SetChannelsDirty(0, false);
    }
    else
        std::vector<BoneInfluence>().swap(m_Skin);
    // Must come after the skin is set, because SelectStreamLayout decides by whether there is one.
    RefreshVertexLayout();
    return true;
}

// Turns a triangle list into a strip. One or two surplus indices are ignored by the division, and
// on failure out is left empty.
bool BuildTriangleStrip(const UInt32* triangles, size_t count, std::vector<UInt32>& out)
{
    out.clear();
    if (count < 3)
        return false;
    TriangleStripper stripper;
    if (!stripper.Init(triangles, (uint32_t)(count / 3)))
        return false;
    std::vector<uint32_t> strip;
    if (!stripper.Compute(strip))
        return false;
    out.assign(strip.begin(), strip.end());
    return true;
}

void Mesh::RecalculateNormals()
{
    if (m_StreamCompression != 0)
        return;
    const int n = m_VertexData.vertexCount;
    if (n != 0)
    {
        const UInt32 normalBit = 1u << kVertexChannelNormal;
        // A missing normal channel is added first, since this can lay out the block anew; the
        // position and normal pointers are taken afterwards.
        if (!(m_VertexData.currentChannels & normalBit))
            ResizeVerticesDefaultLayout(n, m_VertexData.currentChannels | normalBit);
        // The triangles of all sub-meshes are used together, so normals stay smooth across a
        // border where two sub-meshes share vertices.
        std::vector<UInt32> triangles;
        GetTriangles(triangles);
        const StridedPointer p = m_VertexData.GetChannel(kVertexChannelPosition);
        const StridedPointer normals = m_VertexData.GetChannel(kVertexChannelNormal);
        CalculateSmoothNormals(reinterpret_cast<const Vector3f*>(p.address), p.stride,
                               reinterpret_cast<const int32_t*>(triangles.data()), n, (int)(triangles.size() / 3),
                               reinterpret_cast<Vector3f*>(normals.address), normals.stride);
    }
    SetChannelsDirty(1u << kVertexChannelNormal, false);
}

int Mesh::GetPrimitiveCount() const
{
    int total = 0;
    for (const SubMesh& s : m_SubMeshes)
    {
        const int n = (int)s.indexCount;
        switch (s.topology)
        {
            case kPrimitiveTriangles: total += n / 3; break;
            case kPrimitiveTriangleStrip: total += n - 2; break;
            // Quads count as the triangles they are split into, and a partial quad does not count:
            // 9 indices hold two whole quads, so 4.
            case kPrimitiveQuads: total += (n / 4) * 2; break;
            case kPrimitiveLines: total += n / 2; break;
            case kPrimitiveLineStrip: total += n - 1; break;
            case kPrimitivePoints: total += n; break;
            default: break;
        }
    }
    return total;
}

// A negative value marks the result as not yet computed. All four indices of a record count, even
// those with weight 0, and a mesh without a skin gives 0.
int Mesh::GetMaxBoneIndex()
{
    if (m_MaxBoneIndex < 0)
    {
        m_MaxBoneIndex = 0;
        for (const BoneInfluence& b : m_Skin)
            for (int k = 0; k < 4; ++k)
                m_MaxBoneIndex = std::max(m_MaxBoneIndex, b.boneIndex[k]);
    }
    return m_MaxBoneIndex;
}

// Returns the skin reduced to 4, 2 or 1 bones per vertex, and null for any other number or without
// a skin. The reduced forms are built on first request and judged current by their size alone, so
// a new skin of equal size must drop them through DropBoneCaches.
const void* Mesh::GetBoneWeights(int bonesPerVertex)
{
    if (m_Skin.empty())
        return nullptr;
    if (bonesPerVertex == 4)
        return m_Skin.data();
    if (bonesPerVertex == 2)
    {
        if (m_Skin2.size() != m_Skin.size())
        {
            m_Skin2.resize(m_Skin.size());
            for (size_t i = 0; i < m_Skin.size(); ++i)
            {
                const BoneInfluence& b = m_Skin[i];
                // Leaving out the third and fourth bone makes the rest sum to less than 1, so the
                // two are scaled up: 0.6 and 0.2 become 0.75 and 0.25.
                const float sum = b.weight[0] + b.weight[1];
                BoneInfluence2& out = m_Skin2[i];
                // Two weights summing to 0 bind the vertex fully to its first bone (not NaN).
                out.weight[0] = sum != 0.0f ? b.weight[0] * (1.0f / sum) : 1.0f;
                out.weight[1] = sum != 0.0f ? b.weight[1] * (1.0f / sum) : 0.0f;
                out.boneIndex[0] = b.boneIndex[0];
                out.boneIndex[1] = b.boneIndex[1];
            }
        }
        return m_Skin2.data();
    }
    if (bonesPerVertex == 1)
    {
        if (m_Skin1.size() != m_Skin.size())
        {
            m_Skin1.resize(m_Skin.size());
            for (size_t i = 0; i < m_Skin.size(); ++i)
                m_Skin1[i] = m_Skin[i].boneIndex[0];
        }
        return m_Skin1.data();
    }
    return nullptr;
}

// Gives one box per bind pose, in that bone's own space, around the vertices the bone influences.
// Built once and kept until SetChannelsDirty reports new positions or indices, or the number of
// bind poses changes.
const std::vector<MinMaxAABB>& Mesh::GetCachedBonesBounds()
{
    if (m_BonesBounds.size() == m_BindPose.size())
        return m_BonesBounds;
    m_BonesBounds.assign(m_BindPose.size(), MinMaxAABB());
    const StridedPointer p = m_VertexData.GetChannel(kVertexChannelPosition);
    const size_t n = (size_t)m_VertexData.vertexCount;
    // Without positions or a matching skin each bone keeps its initial box, and that result is
    // cached too.
    if (!p.address || m_Skin.size() != n)
        return m_BonesBounds;
    const size_t bones = m_BindPose.size();
    // Weight 0 means the bone does not move the vertex, so its box need not include it. The bind
    // pose takes the position from mesh space into the bone's space.
    const auto extend = [&](const BoneInfluence& b, const Vector3f& q) {
        for (int k = 0; k < 4; ++k)
            if (b.weight[k] > 0.0f && (size_t)b.boneIndex[k] < bones)
                m_BonesBounds[(size_t)b.boneIndex[k]].Encapsulate(m_BindPose[(size_t)b.boneIndex[k]].MultiplyPoint3(q));
    };
    if (m_Shapes.vertices.empty())
    {
        for (size_t v = 0; v < n; ++v)
            extend(m_Skin[v], p.At<Vector3f>(v));
        return m_BonesBounds;
    }
    // Blend shapes can move a vertex anywhere between its lowest and highest offset: both corners
    // of that range go into the bone's box.
    std::vector<MinMaxAABB> range(n);
    // Each range starts at the vertex's undeformed position, so a vertex no blend shape touches
    // contributes just that point.
    for (size_t v = 0; v < n; ++v)
        range[v] = MinMaxAABB(p.At<Vector3f>(v), p.At<Vector3f>(v));
    for (const BlendShapeVertex& s : m_Shapes.vertices)
        if (s.index < n)
            range[s.index].Encapsulate(p.At<Vector3f>(s.index) + s.vertex);
    for (size_t v = 0; v < n; ++v)
    {
        extend(m_Skin[v], range[v].m_Min);
        extend(m_Skin[v], range[v].m_Max);
    }
    return m_BonesBounds;
}

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& m)
{
    const VertexData& from = source.m_VertexData;
    const int n = from.vertexCount;
    const UInt32 channels = from.currentChannels;
    ResizeVerticesDefaultLayout(n, channels);
    // Normals need the inverse transpose to stay perpendicular to the surface under uneven
    // scaling: with x scaled by 2, the direction (1, 1, 0) becomes (0.5, 1, 0) before it is
    // brought back to length 1.
    Matrix3x3f normalMatrix(m);
    normalMatrix.InvertTranspose();
    const auto direction = [&](const Vector3f& v) {
        const Vector3f t = normalMatrix.MultiplyVector3(v);
        const float length = Magnitude(t);
        // A vector this short has no usable direction, and dividing by its length could yield
        // infinities, so it becomes zero.
        return length > 0.00001f ? t * (1.0f / length) : Vector3f(0, 0, 0);
    };
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        const StridedPointer in = from.GetChannel(c), out = m_VertexData.GetChannel(c);
        if (!in.address || !out.address)
            continue;
        // Only full-precision source channels are read; a reduced one leaves the copy's zeroes.
        if (from.channels[c].format != m_VertexData.channels[c].format ||
            from.channels[c].dimension != m_VertexData.channels[c].dimension)
            continue;
        const size_t size = (size_t)GetChannelFormatSize(from.channels[c].format) * from.channels[c].dimension;
        for (int v = 0; v < n; ++v)
        {
            if (c == kVertexChannelPosition)
                out.At<Vector3f>(v) = m.MultiplyPoint3(in.At<Vector3f>(v));
            else if (c == kVertexChannelNormal && from.channels[c].format == kChannelFormatFloat)
                out.At<Vector3f>(v) = direction(in.At<Vector3f>(v));
            else if (c == kVertexChannelTangent && from.channels[c].format == kChannelFormatFloat)
            {
                const Vector4f t = in.At<Vector4f>(v);
                const Vector3f d = direction(Vector3f(t.x, t.y, t.z));
                // Only x, y and z are a direction; w is a separate factor and passes through
                // unchanged.
                out.At<Vector4f>(v) = Vector4f(d.x, d.y, d.z, t.w);
            }
            else
                std::memcpy(out.address + (size_t)v * out.stride, in.address + (size_t)v * in.stride, size);
        }
    }
    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
    m_Skin = source.m_Skin;
    m_LocalAABB = source.m_LocalAABB;
    DropBoneCaches();
    SetChannelsDirty(channels, true);
}

// Gives an owner a mesh of its own to modify. A mesh it already owns is returned as it is, one
// with vertices is copied, an existing one without vertices is reset and taken over, and null gets
// a new object. Returns null if an object can not be created.
Mesh* InstantiateMeshForOwner(Mesh* mesh, Object& owner)
{
    const int32_t ownerID = owner.GetInstanceID();
    if (mesh && mesh->GetOwner() == ownerID)
        return mesh;
    // The error is only logged; the mesh is instantiated all the same.
    if (!IsApplicationPlaying())
        ErrorStringObject("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. "
                          "Please use MeshFilter.sharedMesh instead.",
                          ownerID);
    if (mesh && mesh->GetVertexCount() != 0)
    {
        Mesh* copy = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        if (!copy)
            return nullptr;
        CopySerializedObjectData(*mesh, *copy);
        copy->SetName((std::string(mesh->GetName()) + " Instance").c_str());
        // Recording the owner is what makes the next call with this copy return at once instead of
        // copying again.
        copy->SetOwner(ownerID);
        return copy;
    }
    if (!mesh)
    {
        mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        if (!mesh)
            return nullptr;
    }
    mesh->ResetDefaults();
    mesh->SetName(owner.GetName());
    mesh->SetOwner(ownerID);
    mesh->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return mesh;
}

// Compares names exactly, including case, and returns the first match or -1. The name must not be
// null, as strcmp reads it.
int Mesh::GetBlendShapeIndex(const char* name) const
{
    for (size_t i = 0; i < m_Shapes.channels.size(); ++i)
        if (std::strcmp(m_Shapes.channels[i].name.c_str(), name) == 0)
            return (int)i;
    return -1;
}

// Compares hashes only, so of two channels with equal hashes the first is found; -1 means none.
int Mesh::GetBlendShapeChannelIndexByHash(UInt32 hash) const
{
    for (size_t i = 0; i < m_Shapes.channels.size(); ++i)
        if (m_Shapes.channels[i].nameHash == hash)
            return (int)i;
    return -1;
}

// Copies the two fields and nothing more: indices are not checked against this mesh's vertex
// count, no dirty flag is set and no user is told, so all of that rests with the caller.
void Mesh::CopyIndicesAndSubMeshesFrom(const Mesh& source)
{
    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
}
