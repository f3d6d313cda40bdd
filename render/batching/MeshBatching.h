#pragma once

#include "gfx/device/VBO.h"
#include "render/batching/BatchRenderer.h"

class Mesh;
struct SubMesh;

// Mesh-renderer batching: cuts a run of mesh-renderer draws into groups and draws each group with
// as few device calls as it can. Renderers statically combined into one mesh draw with one index
// list over the combined mesh's buffer (the device's BeginDynamicBatching family); small meshes
// are transformed on the CPU into the device's dynamic buffer (the ...Copy forms); everything
// else draws one by one.

enum
{
    kStaticBatchIndexLimit = 49152,
    kDynamicBatchMaxVertices = 300,
    kDynamicBatchMaxAttributes = 900,
    kDynamicBatchMaxVertexTotal = 65535,
    kDynamicBatchMaxIndexTotal = 32000,
};

// What the mesh batching needs of the mesh renderer (installed with the renderer's batch entry).
struct MeshBatchHooks
{
    // The mesh the renderer draws (its filter's mesh or its combined mesh); null when none.
    Mesh* (*getMeshUsedForRendering)(BaseRenderer& renderer) = nullptr;
    // Draws one sub-mesh of a mesh with the current pass; null draws the sub-mesh's range of vbo.
    void (*drawMeshRaw)(VBO& vbo, Mesh& mesh, const ChannelAssigns& channels, int subsetIndex) = nullptr;
};
MeshBatchHooks& GetMeshBatchHooks();

// True when the mesh is not stream-compressed, has indices, vertexCount <= 300 and vertexCount ×
// (channels in channelMask) <= 900.
bool CanDynamicBatch(const Mesh& mesh, UInt32 channelMask, int vertexCount);

// The sub-mesh at index, clamped into 0 .. count - 1 (a bad subset index from a file stays inside).
const SubMesh& GetSubMeshClamped(const Mesh& mesh, int index);

// Draws `count` mesh-renderer requests with the pass's channel assignment (the mesh renderer's
// batch entry, MeshRenderer::RenderMultiple).
void RenderMeshBatch(const BatchInstance* instances, int count, const ChannelAssigns& channels);

// The mesh renderer's chunk-run entries (BatchRenderer::BeginChunkRun): a request can join when it
// has no static batch and its sub-mesh is a small indexed triangle list (CanDynamicBatch) with a
// shared buffer; the writer copies the leading requests that can, of one channel layout, while the
// dynamic batch's vertex and index limits hold.
bool CanJoinMeshChunkRun(BaseRenderer& renderer, int subsetIndex, const ChannelAssigns& channels);
int WriteMeshChunkRun(const BatchInstance* instances, int count, const ChannelAssigns& channels,
                      ChunkRunRange* ranges, UInt32& serial);
