/*
 * Cuts a run of mesh requests into groups of agreeing neighbours and draws a group as one device
 * batch where it can. RenderMeshBatch walks the requests with a group start and end: a static
 * group gathers indices over one shared buffer, a dynamic group is copied in world space, and what
 * remains undrawn goes out singly. WriteMeshChunkRun makes the same CPU copy ahead of drawing and
 * reports where each request's indices landed. Meshes are found through the shared MeshBatchHooks,
 * so without the mesh hook nothing is drawn.
 */
#include "render/batching/MeshBatching.h"

#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "render/mesh/Mesh.h"

namespace
{
int CountBits(UInt32 v)
{
    return __builtin_popcount(v);
}

UInt32 ChannelMaskOf(const VBO& vbo)
{
    // Channels may be split among the streams, so their union is what the buffer holds; callers
    // cut it down to what the pass wants.
    UInt32 mask = 0;
    for (unsigned s = 0; s < kMaxVertexStreams; ++s)
        mask |= vbo.GetStream(s).channelMask;
    return mask;
}

// Index count of a sub-mesh in a batch: strips add one index as the first member and three (the
// joins and the winding repeat) after it.
int EstimatedIndices(const SubMesh& sub, bool first)
{
    // A strip of 10 indices counts as 11 when it opens the batch and 13 after that, so two of them
    // are budgeted at 24.
    const int extra = sub.topology == kPrimitiveTriangleStrip ? (first ? 1 : 3) : 0;
    return (int)sub.indexCount + extra;
}

Mesh* MeshOf(BaseRenderer& renderer)
{
    // Null stands for an unset hook as well as for a renderer without a mesh; callers treat both
    // as a request that cannot be batched.
    MeshBatchHooks& hooks = GetMeshBatchHooks();
    return hooks.getMeshUsedForRendering ? hooks.getMeshUsedForRendering(renderer) : nullptr;
}

void DrawRaw(VBO& vbo, Mesh& mesh, const ChannelAssigns& channels, int subsetIndex)
{
    MeshBatchHooks& hooks = GetMeshBatchHooks();
    if (hooks.drawMeshRaw)
    {
        hooks.drawMeshRaw(vbo, mesh, channels, subsetIndex);
        return;
    }
    // An empty mesh has to leave here, because GetSubMeshClamped needs at least one sub-mesh.
    if (mesh.GetSubMeshCount() == 0)
        return;
    const SubMesh& sub = GetSubMeshClamped(mesh, subsetIndex);
    vbo.DrawVBO(channels, sub.firstByte, sub.indexCount, (PrimitiveType)sub.topology, sub.firstVertex,
                sub.vertexCount);
}

// The six channel addresses (vertex 0 of each) and strides of a mesh's vertex record.
void SourceChannels(const VertexData& data, UInt32 mask, const UInt8* channels[kShaderChannelCount],
                    int strides[kShaderChannelCount])
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& channel = data.channels[c];
        // These defaults stay when the channel is not asked for, is not in the mesh, or the vertex
        // data has no memory behind it.
        channels[c] = nullptr;
        strides[c] = 0;
        if (!(mask & (1u << c)) || !channel.IsValid() || data.data == nullptr)
            continue;
        const StreamInfo& stream = data.streams[channel.stream];
        // With a stream at byte 64 and a channel at 12 inside the record, vertex 0 is read at byte
        // 76 and vertex 1 one stride later.
        channels[c] = data.data + stream.offset + channel.offset;
        strides[c] = stream.stride;
    }
}
// One request's sub-mesh copied, in world space, into the copy batch under way; the mesh keeps the
// batch's fence.
void CopyIntoBatch(GfxDevice& device, Mesh& mesh, const BatchInstance& request, UInt32 mask, UInt32 fence)
{
    const SubMesh& g = GetSubMeshClamped(mesh, request.subsetIndex);
    // The caller got this fence from GetNextCPUFence and inserts it after its last copy, so the
    // mesh is marked with a fence that is still to come.
    mesh.SetCPUFence(fence);
    const VertexData data = mesh.GetVertexBufferData(mask);
    const IndexBufferData indices = mesh.GetIndexBufferData();
    const UInt8* sources[kShaderChannelCount];
    int strides[kShaderChannelCount];
    SourceChannels(data, mask, sources, strides);
    // The source addresses point at vertex 0 of the whole mesh; firstVertex and firstByte pick out
    // the sub-mesh.
    device.DynamicBatchMeshCopy(request.xform, sources, strides, (int)g.firstVertex, (int)g.vertexCount,
                                indices.indices, (int)g.firstByte, (int)g.indexCount);
}
}  // namespace

MeshBatchHooks& GetMeshBatchHooks()
{
    // Created on the first call and shared from then on; the reference lets the mesh renderer
    // write its hooks into it.
    static MeshBatchHooks hooks;
    return hooks;
}

bool CanDynamicBatch(const Mesh& mesh, UInt32 channelMask, int vertexCount)
{
    // The attribute product becomes the tighter limit above three channels: with four, 225
    // vertices pass (900) and 226 do not (904). The callers here pass the channels the pass wants,
    // so ones the mesh lacks count too.
    return mesh.GetStreamCompression() == 0 && mesh.GetIndexBufferData().count != 0 &&
           vertexCount <= kDynamicBatchMaxVertices &&
           vertexCount * CountBits(channelMask) <= kDynamicBatchMaxAttributes;
}

const SubMesh& GetSubMeshClamped(const Mesh& mesh, int index)
{
    // Requires a mesh with at least one sub-mesh, which callers test first. With three sub-meshes,
    // index 7 gives 2 and index -1 gives 0.
    const int count = mesh.GetSubMeshCount();
    if (index >= count)
        index = count - 1;
    if (index < 0)
        index = 0;
    return mesh.GetSubMesh(index);
}

namespace
{
// The channels a request would copy into a chunk run (0 when it cannot join), and its sub-mesh.
UInt32 ChunkRunMask(BaseRenderer& renderer, int subsetIndex, UInt32 wanted, const SubMesh** sub)
{
    if (renderer.GetStaticBatchIndex() != 0)
        return 0;
    Mesh* mesh = MeshOf(renderer);
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return 0;
    const SubMesh& s = GetSubMeshClamped(*mesh, subsetIndex);
    // Only plain triangle lists pass, matching the kPrimitiveTriangles with which
    // WriteMeshChunkRun opens its copy.
    if (s.topology != kPrimitiveTriangles || !CanDynamicBatch(*mesh, wanted, (int)s.vertexCount))
        return 0;
    VBO* vbo = mesh->GetSharedVBO(wanted);
    if (vbo == nullptr)
        return 0;
    if (sub != nullptr)
        *sub = &s;
    // A mesh holding none of the wanted channels yields 0, which callers read as unable to join.
    return ChannelMaskOf(*vbo) & wanted;
}

bool TangentRestricted(UInt32 wanted)
{
    // Depends on the device and the pass alone, so a whole run can be refused before its meshes
    // are looked at.
    return gGraphicsCaps.hasTangentBatchingRestriction && (wanted & (1u << kShaderChannelTangent)) != 0;
}
}  // namespace

bool CanJoinMeshChunkRun(BaseRenderer& renderer, int subsetIndex, const ChannelAssigns& channels)
{
    // Judges one request by itself; the writer may still stop before it when the layout changes or
    // the chunk is full.
    const UInt32 wanted = channels.GetSourceMap();
    return !TangentRestricted(wanted) && ChunkRunMask(renderer, subsetIndex, wanted, nullptr) != 0;
}

int WriteMeshChunkRun(const BatchInstance* r, int n, const ChannelAssigns& channels, ChunkRunRange* ranges,
                      UInt32& serial)
{
    // Cleared first so that the early returns leave no stale serial with the caller.
    serial = 0;
    const UInt32 wanted = channels.GetSourceMap();
    if (n < 2 || TangentRestricted(wanted))
        return 0;
    UInt32 mask = 0;
    int count = 0, vertices = 0, indices = 0;
    for (; count < n; ++count)
    {
        const SubMesh* sub = nullptr;
        const UInt32 m = ChunkRunMask(*r[count].renderer, r[count].subsetIndex, wanted, &sub);
        // The first member fixes the vertex layout of the chunk, and a member with another channel
        // mask ends the run.
        if (m == 0 || (count > 0 && m != mask))
            break;
        // Tested before adding, so the totals cover accepted members only: at 65400 vertices, one
        // more of 200 would make 65600 and is left out.
        if (vertices + (int)sub->vertexCount > kDynamicBatchMaxVertexTotal ||
            indices + (int)sub->indexCount > kDynamicBatchMaxIndexTotal)
            break;
        mask = m;
        vertices += (int)sub->vertexCount;
        indices += (int)sub->indexCount;
    }
    if (count < 2 || vertices == 0 || indices == 0)
        return 0;

    GfxDevice& device = GetGfxDevice();
    // Taken before the copies because each mesh is marked with it; InsertCPUFence below must
    // follow the last copy.
    const UInt32 fence = device.GetNextCPUFence();
    device.BeginDynamicBatchingCopy(channels, mask, vertices, indices, kPrimitiveTriangles);
    for (int k = 0; k < count; ++k)
    {
        // The device's running index count before and after the copy gives the range: after
        // members of 36 and 60 indices, the third starts at 96.
        const int first = device.GetDynamicBatchCopyIndices();
        // Dereferenced without a test because ChunkRunMask already found a mesh for this request
        // in the counting loop.
        Mesh& m = *MeshOf(*r[k].renderer);
        CopyIntoBatch(device, m, r[k], mask, fence);
        ranges[k] = ChunkRunRange{r[k].renderer, r[k].subsetIndex, first, device.GetDynamicBatchCopyIndices() - first,
                                  (int)GetSubMeshClamped(m, r[k].subsetIndex).vertexCount};
    }
    // The fence is inserted whether or not the chunk was kept; when it was not, the answer is 0
    // and the filled ranges have no chunk to refer to.
    const bool kept = device.EndDynamicBatchingCopyKept(serial);
    device.InsertCPUFence();
    return kept ? count : 0;
}

void RenderMeshBatch(const BatchInstance* r, int n, const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    // Kept because a copied group sets the inverse scale to 1, while single draws later in the run
    // need the value from entry.
    const float savedInverseScale = device.GetInstanceScale().w;
    const UInt32 wanted = channels.GetSourceMap();
    RendererPropertyBlock* properties = n > 0 ? r[0].renderer->GetCustomProperties() : nullptr;
    if (properties)
        device.SetMaterialProperties(*properties);

    int i = 0;
    while (i < n)
    {
        // j is one past the group. Starting at i + 1 means that a group holds at least one request
        // and the outer loop moves on.
        int j = i + 1;
        Mesh* mesh = MeshOf(*r[i].renderer);
        VBO* vbo = mesh && mesh->GetSubMeshCount() > 0 ? mesh->GetSharedVBO(wanted) : nullptr;
        if (!mesh || !vbo)
        {
            i = j;
            continue;
        }
        const int staticIndex = r[i].renderer->GetStaticBatchIndex();
        const SubMesh& sub = GetSubMeshClamped(*mesh, r[i].subsetIndex);
        const int topology = sub.topology;
        const UInt32 mask = ChannelMaskOf(*vbo) & wanted;
        int estimate = EstimatedIndices(sub, true);
        bool drawn = false;

        if (staticIndex != 0)
        {
            // Renderers combined into one mesh: gather their indices over the shared buffer.
            for (; j < n; ++j)
            {
                BaseRenderer& other = *r[j].renderer;
                if (r[j].xformType != r[i].xformType || other.GetStaticBatchIndex() != staticIndex)
                    break;
                Mesh* otherMesh = MeshOf(other);
                if (!otherMesh || otherMesh->GetSubMeshCount() == 0)
                    break;
                const SubMesh& otherSub = GetSubMeshClamped(*otherMesh, r[j].subsetIndex);
                // One index list can span the members only when they share the same buffer, so the
                // buffers are compared by address.
                if (otherSub.topology != topology || otherMesh->GetSharedVBO(wanted) != vbo ||
                    (ChannelMaskOf(*vbo) & wanted) != mask)
                    break;
                const int add = EstimatedIndices(otherSub, false);
                if (estimate + add > kStaticBatchIndexLimit)
                    break;
                estimate += add;
            }
            const IndexBufferData indices = mesh->GetIndexBufferData();
            // A group of one, or a mesh without readable indices, leaves drawn false and falls
            // through to the single draws.
            if (j - i >= 2 && indices.indices != nullptr)
            {
                device.BeginDynamicBatching(channels, (PrimitiveType)topology);
                for (int k = i; k < j; ++k)
                {
                    const SubMesh& g = GetSubMeshClamped(*mesh, r[k].subsetIndex);
                    device.DynamicBatchMesh((int)g.firstVertex, (int)g.vertexCount, indices.indices, (int)g.firstByte,
                                            (int)g.indexCount);
                }
                // The first member's transform serves the whole group, as the indices refer to one
                // combined mesh.
                device.EndDynamicBatching(*vbo, r[i].xform, r[i].xformType);
                mesh->SetCPUFence(device.InsertCPUFence());
                drawn = true;
            }
        }
        else if (topology != kPrimitiveLineStrip && estimate <= kDynamicBatchMaxIndexTotal - 1 &&
                 CanDynamicBatch(*mesh, wanted, (int)sub.vertexCount))
        {
            // Small meshes: transformed on the CPU into the device's dynamic buffer.
            int vertices = (int)sub.vertexCount;
            for (; j < n; ++j)
            {
                BaseRenderer& other = *r[j].renderer;
                if (r[j].xformType != r[i].xformType || other.GetStaticBatchIndex() != 0)
                    break;
                Mesh* otherMesh = MeshOf(other);
                if (!otherMesh || otherMesh->GetSubMeshCount() == 0)
                    break;
                const SubMesh& otherSub = GetSubMeshClamped(*otherMesh, r[j].subsetIndex);
                if (otherSub.topology != topology || !CanDynamicBatch(*otherMesh, wanted, (int)otherSub.vertexCount))
                    break;
                const int add = EstimatedIndices(otherSub, false);
                if (vertices + (int)otherSub.vertexCount > kDynamicBatchMaxVertexTotal ||
                    estimate + add > kDynamicBatchMaxIndexTotal)
                    break;
                VBO* otherVbo = otherMesh->GetSharedVBO(wanted);
                // Members are copied with one channel mask, so a mesh offering a different set of
                // wanted channels starts the next group.
                if (!otherVbo || (ChannelMaskOf(*otherVbo) & wanted) != mask)
                    break;
                vertices += (int)otherSub.vertexCount;
                estimate += add;
            }
            // Nothing to copy or draw: the whole group is stepped over.
            if (vertices == 0 || estimate == 0)
            {
                i = j;
                continue;
            }
            const bool tangentRestricted =
                gGraphicsCaps.hasTangentBatchingRestriction && (wanted & (1u << kShaderChannelTangent)) != 0;
            // Where tangents may not be batched the group is still formed, but its members are
            // drawn one by one below.
            if (j - i >= 2 && !tangentRestricted)
            {
                const UInt32 fence = device.GetNextCPUFence();
                device.BeginDynamicBatchingCopy(channels, mask, vertices, estimate, (PrimitiveType)topology);
                for (int k = i; k < j; ++k)
                    if (Mesh* m = MeshOf(*r[k].renderer))
                        CopyIntoBatch(device, *m, r[k], mask, fence);
                // The vertices arrive in world space: a uniform scale no longer holds, so normals
                // are renormalised.
                int type = r[j - 1].xformType;
                // Bit 0 is cleared and bit 1 set while higher bits stay: 1 becomes 2, and 5
                // becomes 6.
                if (type & 1)
                    type = (type & ~3) | 2;
                device.SetInverseScale(1.0f);
                device.EndDynamicBatchingCopy(type);
                device.InsertCPUFence();
                drawn = true;
            }
        }

        if (!drawn)
        {
            for (int k = i; k < j; ++k)
            {
                Mesh* m = MeshOf(*r[k].renderer);
                VBO* v = m && m->GetSubMeshCount() > 0 ? m->GetSharedVBO(wanted) : nullptr;
                if (!v)
                    continue;
                // Set again before each draw, not just once on entry.
                if (properties)
                    device.SetMaterialProperties(*properties);
                device.SetInverseScale(savedInverseScale);
                device.SetWorldMatrixAndType(r[k].xform, r[k].xformType);
                DrawRaw(*v, *m, channels, r[k].subsetIndex);
            }
        }
        i = j;
    }
}
