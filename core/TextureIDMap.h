#pragma once

#include <cstdint>

#include "core/InstanceIDMap.h"

// The process-wide map from engine texture ID (drawn by every texture when it is constructed) to
// the GL texture name the graphics device made for it; a stored name of 0 stands for no texture.
// The same kind of map as the instance-ID map (dense hash map, InstanceIDHash, table under "STL"),
// with the container's default size. It exists from its first use, gets its marker keys (-1
// empty, -2 deleted) once when the graphics device is first created, and lives until the process
// ends. Main thread (the rendering thread of this system); no lock.
typedef google::dense_hash_map<int32_t, int32_t, InstanceIDHash, std::equal_to<int32_t>,
                               LabelAllocator<std::pair<const int32_t, int32_t>, kMemSTL>>
    TextureIDMap;

// The map. Its first use must come after the memory manager is up; lookups and changes need the
// keys set first (InitTextureIDMapKeysOnce).
TextureIDMap& GetTextureIDMap();
// Sets the marker keys on the first call; later calls do nothing.
void InitTextureIDMapKeysOnce();

// The GL name of the texture ID, 0 when absent.
int32_t FindGLTextureName(int32_t textureID);
// Inserts or overwrites the entry: one entry per texture ID.
void SetGLTextureName(int32_t textureID, int32_t glName);
// Removes the entry; absent IDs are ignored.
void EraseGLTextureName(int32_t textureID);
