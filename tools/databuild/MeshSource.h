#pragma once

#include <string>

#include <yaml-cpp/yaml.h>

class Mesh;

// The geometry keys of a Mesh entry, set through the mesh's own editing operations so the stored
// bytes are the engine's:
//
//   - class: Mesh
//     name: Tile
//     vertices: [[0, 0, 0], [1, 0, 0], [0, 1, 0]]
//     normals: [[0, 0, -1], ...]     # optional, like uv, uv2 ([u, v]) and colors ([r, g, b, a] in 0..1,
//                                    # or "#RRGGBB" / "#RRGGBBAA")
//     submeshes:
//       - {topology: 0, indices: [0, 1, 2]}   # topology defaults to 0 (triangles)
//
// A refused operation gives the line of its key and the mesh's own message.
bool IsMeshSourceKey(const std::string& key);
bool ApplyMeshSource(Mesh& mesh, const YAML::Node& entry, int& errorLine, std::string& error);

// The six primitive meshes of the built-in resources, made in code: their resource names
// ("Cube.fbx" ...) and local IDs.
struct PrimitiveMesh
{
    const char* name;
    int localID;
};
extern const PrimitiveMesh kPrimitiveMeshes[6];
// Fills the mesh with the primitive of that name; false for another name.
bool MakePrimitiveMesh(Mesh& mesh, const std::string& name);
