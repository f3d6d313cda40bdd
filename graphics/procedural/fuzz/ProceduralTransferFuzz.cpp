// Arbitrary bytes as a stored procedural texture or material (first byte: which). The read must
// refuse counts the data cannot hold; a texture then uploads its baked image only when the blob
// holds what its parameters claim, and a material resolves, clamps and applies every input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Object.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/CacheReader.h"
#include "graphics/fuzz/TextureFuzzSupport.h"
#include "graphics/procedural/ProceduralMaterial.h"
#include "graphics/procedural/ProceduralTexture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartTextureFuzzing();
    return 0;
}

namespace
{
void Read(Object& object, const uint8_t* data, size_t size)
{
    const size_t blockSize = (size + 3) & ~size_t(3);
    std::vector<uint8_t> bytes(blockSize, 0);
    std::copy(data, data + size, bytes.begin());
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks reader(&block, size, blockSize);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(reader, 0, size);
    object.SerializeRead(transfer);
    transfer.GetCursor().Finish();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    if (data[0] & 1)
    {
        ProceduralMaterial* material = ProceduralMaterial::Create(kInstantiateOrCreateFromCodeAwakeFromLoad);
        Read(*material, data + 1, size - 1);
        material->OnAfterLoad(kDidLoadFromDisk);
        for (SubstanceInput& input : material->GetInputs())
        {
            SubstanceInputValue value;
            std::copy(input.value.scalar, input.value.scalar + 4, value.scalar);
            value.texture = input.value.texture.GetInstanceID();
            material->ApplyInput(input.name, value);
        }
        material->UpdateTime(1.0f);
        DeleteObject(material);
    }
    else
    {
        ProceduralTexture* texture = ProceduralTexture::Create(kInstantiateOrCreateFromCodeAwakeFromLoad);
        texture->DropGpuCopy(false);
        Read(*texture, data + 1, size - 1);
        texture->OnAfterLoad(kDidLoadFromDisk);
        texture->RecreateGpuCopy();
        DeleteObject(texture);
    }
    return 0;
}
