/*
 * Converts a mesh to and from bytes by handing it to the shared object serializers.
 */
#include "render/mesh/MeshBytes.h"

#include "core/serialize/ObjectBytes.h"
#include "render/mesh/Mesh.h"

std::vector<uint8_t> WriteMeshBytes(Mesh& mesh, uint32_t options)
{
    return WriteObjectBytes(mesh, options);
}

bool ReadMeshBytes(Mesh& mesh, const std::vector<uint8_t>& bytes, uint32_t options)
{
    return ReadObjectBytes(mesh, bytes, options);
}
