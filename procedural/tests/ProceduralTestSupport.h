/*
 * Builds the objects that procedural tests need and guarantees their cleanup. The fixture installs
 * its kit and processor as the global ones, and its Make helpers register each object they create
 * in one owned list, which teardown deletes while both are still installed. References between
 * objects are instance IDs, so a material's package and outputs must exist before its references
 * are resolved. The free functions make generated images to feed to the processor and turn objects
 * into bytes and back.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/BinaryWriteTransfer.h"
#include "core/serialize/CacheReader.h"
#include "core/serialize/CacheWriter.h"
#include "foundation/Memory.h"
#include "foundation/tests/ConsoleCapture.h"
#include "procedural/ProceduralMaterial.h"
#include "procedural/ProceduralTexture.h"
#include "procedural/SubstanceArchive.h"
#include "procedural/SubstanceProcessor.h"
#include "textures/tests/TextureTestSupport.h"
#include "platform/substance/RecordingSubstanceKit.h"

// A processor without a worker and a recording kit, installed while the fixture lives.
class ProceduralFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetSubstanceKit(&kit);
        SetSubstanceProcessor(&processor);
        // Drops the device's records from earlier tests, so that a test sees its own alone.
        TestDevice().ClearRecords();
    }
    void TearDown() override
    {
        // Deletion runs in the order of registration. For a material made with MakeMaterial that
        // means package first, then material, then outputs, so each must cope with the others
        // already being gone or still being there.
        for (Object* object : owned)
            DeleteObject(object);
        owned.clear();
        // The globals point at members of the fixture, so they are reset before those members are
        // destroyed.
        SetSubstanceProcessor(nullptr);
        SetSubstanceKit(nullptr);
    }

    // Returns its argument so that a creation can be wrapped in place. Register an object once
    // only, since a second entry would delete it twice.
    template <class T>
    T* Own(T* object)
    {
        owned.push_back(object);
        return object;
    }

    // One number serves as both graph identifier and texture UID, so a test can name an output by
    // a single value.
    ProceduralTexture* MakeOutput(UInt32 graphID, int format = 1)
    {
        ProceduralTexture* texture = Own(ProceduralTexture::Create(kInstantiateOrCreateFromCodeAwakeFromLoad));
        texture->SetGraphIdentifier(graphID);
        texture->SetSubstanceTextureUID(graphID);
        texture->SetFormat(format);
        return texture;
    }

    // A package whose graph declares the input identifiers.
    SubstanceArchive* MakePackage(const std::vector<uint32_t>& inputs)
    {
        return Own(SubstanceArchive::Create(inputs.data(), inputs.size() * sizeof(uint32_t)));
    }

    static SubstanceInput MakeInput(const char* name, uint32_t identifier, int internalType = 0)
    {
        SubstanceInput input;
        input.name = name;
        input.internalIdentifier = identifier;
        input.internalType = internalType;
        return input;
    }

    // A material with one output per graph identifier and the inputs, references resolved.
    ProceduralMaterial* MakeMaterial(SubstanceArchive* package, const std::vector<UInt32>& outputs,
                                     const std::vector<SubstanceInput>& inputs, const char* prototype = "graph")
    {
        // Registered before its outputs are made, which fixes its place in the deletion order.
        ProceduralMaterial* material = Own(ProceduralMaterial::Create(kInstantiateOrCreateFromCodeAwakeFromLoad));
        // A null package is stored as reference 0, which lets tests build a material whose package
        // is missing.
        material->SetPackageReference(package ? package->GetInstanceID() : 0);
        material->SetPrototypeName(prototype);
        for (UInt32 id : outputs)
            material->GetTextureReferences().push_back(ProceduralPPtr<186>{MakeOutput(id)->GetInstanceID()});
        material->GetInputs() = inputs;
        material->SetFlags(0);
        // Comes last because it works on the references and flags set above. It may mark the
        // material broken, for instance when there are no outputs.
        material->ResolveReferences(false);
        return material;
    }

    // Destroys an owned object now.
    void Destroy(Object* object)
    {
        // The entry is removed first, otherwise teardown would delete the object a second time.
        owned.erase(std::remove(owned.begin(), owned.end(), object), owned.end());
        DeleteObject(object);
    }

    RecordingSubstanceKit kit;
    SubstanceProcessor processor;
    std::vector<Object*> owned;
};

// A generated image of the size (mip count 0: the full chain) filled with one RGBA value, under
// the label the processor frees it with.
inline GeneratedImage MakeImage(int width, int height, uint32_t rgba, int mipCount = 0)
{
    GeneratedImage image;
    image.width = (uint16_t)width;
    image.height = (uint16_t)height;
    image.mipCount = (uint8_t)mipCount;
    size_t bytes = 0;
    // Adds up every level down to 1x1, halving each side but never below 1. A 4x2 image takes 32 +
    // 8 + 4 = 44 bytes. The whole chain is allocated even when mipCount asks for fewer levels.
    for (int w = width, h = height;; w = std::max(1, w / 2), h = std::max(1, h / 2))
    {
        bytes += (size_t)w * h * 4;
        if (w == 1 && h == 1)
            break;
    }
    image.pixels = (uint8_t*)QUARN_MALLOC_ALIGNED(kMemSubstance, bytes, 32);
    // The size is always a multiple of 4, so the last copy ends exactly at the end of the buffer.
    for (size_t i = 0; i < bytes; i += 4)
        std::memcpy(image.pixels + i, &rgba, 4);
    return image;
}

// An object's binary form (instance IDs stand for references).
inline std::vector<uint8_t> WriteObject(Object& object)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryWriteTransfer transfer(writer, 0);
    object.SerializeWrite(transfer);
    transfer.Complete();
    std::vector<uint8_t> bytes(writer.GetFileLength());
    // The writer keeps its data in separate blocks of fixed size. Whole blocks are copied, and for
    // the last one only the bytes that remain.
    for (size_t offset = 0; offset < bytes.size(); offset += BlockMemoryCacheWriter::kBlockSize)
        std::memcpy(bytes.data() + offset, writer.GetCacheBlocks()[offset / BlockMemoryCacheWriter::kBlockSize],
                    std::min(BlockMemoryCacheWriter::kBlockSize, bytes.size() - offset));
    return bytes;
}

// Reads the bytes into the object; false when the reader ran past them.
inline bool ReadObject(Object& object, std::vector<uint8_t> bytes)
{
    const size_t size = bytes.size();
    // The block is padded with zeros to a multiple of 4, but the reader still gets the true size:
    // 10 bytes sit in a block of 12 and reading past 10 counts as an error. The vector is taken by
    // value, so the caller's bytes stay as they are.
    bytes.resize((size + 3) & ~size_t(3));
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks reader(&block, size, bytes.size());
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(reader, 0, size);
    object.SerializeRead(transfer);
    // The error state is fetched before Finish ends the cursor's use of the reader.
    const bool error = transfer.GetCursor().HasError();
    transfer.GetCursor().Finish();
    return !error;
}
