#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/Mutex.h"

// What the procedural textures, materials, the processor and the linking share: the input value
// handed between them, a generated image, the linked-data record several materials can share, the
// process-wide lock over every material's input values, and the kit the linking calls.

class ISubstanceKit;
struct SubstanceEngineHandle;
struct SubstanceEngineContext;

// Four floats and a texture reference word (the instance ID of a texture for image inputs).
struct SubstanceInputValue
{
    float scalar[4] = {0, 0, 0, 0};
    int32_t texture = 0;
};

// One generated output image. The pixels are allocated under kMemSubstance and hold the mip
// chain; a mip count of 0 means the full chain of the size.
struct GeneratedImage
{
    uint8_t* pixels = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t mipCount = 0;
};

// The linked binary with the engine handle started on it, shared by the materials of one batch.
// The data is the record's own copy unless it is the one saved in the package.
struct SubstanceLinkedData
{
    void* data = nullptr;
    size_t size = 0;
    SubstanceEngineHandle* engineHandle = nullptr;
    int32_t referenceCount = 0;
    bool ownsData = false;  // a private copy (freed with the record), else the package's
};

// The lock over every procedural material's input values and the linker's current material.
Mutex& GetSubstanceLock();

// The kit the linking calls; null until a kit is installed (nothing links without one).
ISubstanceKit* GetSubstanceKit();
void SetSubstanceKit(ISubstanceKit* kit);

// A zeroed record under kMemSubstance (null when it cannot be allocated), and its release (the
// record only: data and engine handle are the owner's to release first).
SubstanceLinkedData* AllocateLinkedDataRecord();
void FreeLinkedDataRecord(SubstanceLinkedData* record);
