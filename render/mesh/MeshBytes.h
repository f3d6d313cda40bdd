#pragma once

#include <cstdint>
#include <vector>

class Mesh;

// A mesh's binary form as the data files hold it (its read and write walks over memory), for the
// data builder, the tests and the fuzz target.
std::vector<uint8_t> WriteMeshBytes(Mesh& mesh, uint32_t options = 0);
// Reads the bytes into the mesh; false when the read ran past the bytes or did not use them all.
bool ReadMeshBytes(Mesh& mesh, const std::vector<uint8_t>& bytes, uint32_t options = 0);
