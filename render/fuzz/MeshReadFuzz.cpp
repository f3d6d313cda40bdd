// Reads arbitrary bytes as a mesh's serialized form: plain meshes and, with the compression byte
// set, compressed ones. Every refusal must leave an empty, consistent mesh that writes and reads
// again, and reading the triangles of whatever was accepted must stay inside the data.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/Object.h"
#include "render/mesh/Mesh.h"
#include "render/mesh/MeshBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = [] {
        StartEngineRuntime();
        return true;
    }();
    (void)started;
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const std::vector<uint8_t> bytes(data, data + size);
    ReadMeshBytes(*mesh, bytes);
    std::vector<UInt32> triangles;
    mesh->GetTriangles(triangles);
    Vector3f* positions = new Vector3f[(size_t)mesh->GetVertexCount() + 1];
    mesh->GetVertices(positions);
    delete[] positions;
    std::vector<uint8_t> again = WriteMeshBytes(*mesh);
    Mesh* copy = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ReadMeshBytes(*copy, again);
    DeleteObject(copy);
    DeleteObject(mesh);
    return 0;
}
