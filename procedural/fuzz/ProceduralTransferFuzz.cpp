// Arbitrary bytes as a stored procedural texture or material (first byte: bit 0 which; for a
// material the other bits choose the kit call that fails). The read must refuse counts the data
// cannot hold; a texture then uploads its baked image only when the blob holds what its parameters
// claim; a material is pointed at a live package and outputs, links through the recording kit
// (failing at the chosen step), clamps and applies every input and releases everything it linked.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Object.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/CacheReader.h"
#include "textures/fuzz/TextureFuzzSupport.h"
#include "procedural/ProceduralMaterial.h"
#include "procedural/ProceduralTexture.h"
#include "procedural/SubstanceArchive.h"
#include "platform/substance/RecordingSubstanceKit.h"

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
        RecordingSubstanceKit kit;
        kit.failAtStep = data[0] >> 1;
        SetSubstanceKit(&kit);
        const uint32_t graph[3] = {7, 8, 9};
        SubstanceArchive* package = SubstanceArchive::Create(graph, sizeof(graph));
        ProceduralMaterial* material = ProceduralMaterial::Create(kInstantiateOrCreateFromCodeAwakeFromLoad);
        Read(*material, data + 1, size - 1);
        // Whatever the stored references say, the outputs (at most 4) and the package are live.
        std::vector<ProceduralTexture*> outputs;
        for (ProceduralPPtr<186>& reference : material->GetTextureReferences())
        {
            if (outputs.size() == 4)
                break;
            outputs.push_back(ProceduralTexture::Create(kInstantiateOrCreateFromCodeAwakeFromLoad));
            outputs.back()->SetGraphIdentifier((uint32_t)reference.instanceID);
            reference.instanceID = outputs.back()->GetInstanceID();
        }
        material->GetTextureReferences().resize(outputs.size());
        material->SetPackageReference(package->GetInstanceID());
        material->SetFlags(material->GetFlags() & ~ProceduralMaterial::kFlagBroken);
        material->OnAfterLoad(kDidLoadFromDisk);
        ProceduralMaterial::PackSubstances({material});
        for (SubstanceInput& input : material->GetInputs())
        {
            SubstanceInputValue value;
            std::copy(input.value.scalar, input.value.scalar + 4, value.scalar);
            value.texture = input.value.texture.GetInstanceID();
            material->ApplyInput(input.name, value);
        }
        material->UpdateTime(1.0f);
        // A rebuild may have replaced the outputs by new ones.
        std::vector<int32_t> current;
        for (const ProceduralPPtr<186>& reference : material->GetTextureReferences())
            current.push_back(reference.instanceID);
        DeleteObject(material);
        for (int32_t id : current)
            if (Object* object = FindObjectInIDMap(id))
                if (std::find(outputs.begin(), outputs.end(), object) == outputs.end())
                    DeleteObject(object);
        for (ProceduralTexture* output : outputs)
            DeleteObject(output);
        DeleteObject(package);
        SetSubstanceKit(nullptr);
        if (kit.liveObjects != 0)
            __builtin_trap();  // something the kit made outlived the material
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
