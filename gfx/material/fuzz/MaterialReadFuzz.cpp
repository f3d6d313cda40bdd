// Fuzz target of the stored forms of materials and of the shader name map: the first byte picks
// the class, the rest is an object's binary data as a serialized file holds it. The object is read,
// written back and read again from what it wrote (which must succeed), then its lookups run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/Object.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/BinaryWriteTransfer.h"
#include "core/serialize/CacheReader.h"
#include "core/serialize/CacheWriter.h"
#include "foundation/Log.h"
#include "gfx/material/Material.h"
#include "gfx/shader/ScriptMapper.h"
#include "gfx/shader/Shader.h"

namespace
{
// Drops the message, so that malformed inputs do not fill the console.
int Silent(int, const char*, va_list)
{
    return 0;
}

bool Read(Object& object, const uint8_t* data, size_t size)
{
    // Rounds the size up to a multiple of four and adds four zero bytes: 5 bytes give a block of
    // 12, and 0 bytes still give 4, so the block is never empty. The reader gets the real size as
    // the data's length and the padded one as the block size.
    std::vector<uint8_t> block(((size + 3) & ~(size_t)3) + 4, 0);
    if (size != 0)
        std::memcpy(block.data(), data, size);
    uint8_t* blocks[1] = {block.data()};
    MemoryCacherReadBlocks reader(blocks, size, block.size());
    BinaryReadTransfer read(0);
    read.GetCursor().Init(reader, 0, size);
    object.SerializeRead(read);
    // The error state is taken before Finish ends the cursor's use of the block, which is freed on
    // return.
    const bool ok = !read.GetCursor().HasError();
    read.GetCursor().Finish();
    return ok;
}

std::vector<uint8_t> Write(Object& object)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryWriteTransfer write(writer, 0);
    object.SerializeWrite(write);
    write.Complete();
    std::vector<uint8_t> bytes(writer.GetFileLength());
    const size_t blockSize = BlockMemoryCacheWriter::kBlockSize;
    // Joins the writer's separate blocks into one buffer. The last copy is cut to what remains: a
    // length of two blocks plus 10 bytes copies two full blocks, then 10 bytes.
    for (size_t at = 0, i = 0; at < bytes.size(); at += blockSize, ++i)
        std::memcpy(bytes.data() + at, writer.GetCacheBlocks()[i], bytes.size() - at < blockSize ? bytes.size() - at : blockSize);
    return bytes;
}
}

// Called by libFuzzer once per process before the first input, so the runtime is shared by all
// runs.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartEngineRuntime();
    SetConsolePrintHook(&Silent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // Only the lowest bit counts: 2 picks the material and 3 the name map.
    const int classID = (data[0] & 1) ? ScriptMapper::kClassID : Material::kClassID;
    Object* object = CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return 0;
    // A failed read is an ordinary outcome for arbitrary bytes and just skips to the deletion.
    if (Read(*object, data + 1, size - 1))
    {
        const std::vector<uint8_t> written = Write(*object);
        // Reads into the same object, over the state left by the first read. Aborting makes the
        // fuzzer report the input as a crash.
        if (!Read(*object, written.data(), written.size()))
            std::abort();
        if (classID == ScriptMapper::kClassID)
        {
            ScriptMapper& mapper = *static_cast<ScriptMapper*>(object);
            for (const auto& pair : mapper.GetShaders().m_ObjectToName)
                mapper.FindShader(pair.second);
            // This lookup runs even when the map read from the input is empty.
            mapper.FindShader(" Glossy");
        }
        else
        {
            Material& material = *static_cast<Material*>(object);
            material.UpdateKeywordMask();
            // The result is ignored; the call is there to run the lookup with a reference that
            // came from the input.
            material.GetShaderPPtr().Dereference();
        }
    }
    // Reached after failed reads too, so objects do not pile up over the many runs in one process.
    DeleteObject(object);
    return 0;
}
