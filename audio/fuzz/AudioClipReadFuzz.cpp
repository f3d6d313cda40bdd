// Reads arbitrary bytes as a clip's serialized form in a data file that has a streamed resource
// image, so both the in-memory bytes and the streaming record (size, offset, resource file name)
// are read. Whatever file a streamed clip ends up naming must lie inside the data file's folder;
// whatever was accepted must write and read again.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/AudioClip.h"
#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/Object.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/CacheReader.h"
#include "core/serialize/MemoryCacheObjectData.h"
#include "core/serialize/ResourceImage.h"

namespace
{
const char kFolder[] = "/fuzz/Data/";

void Read(AudioClip& clip, const uint8_t* data, size_t size, ResourceImage& image)
{
    std::vector<uint8_t> padded(std::max<size_t>(256, (size + 255) & ~size_t(255)), 0);
    if (size > 0)
        std::memcpy(padded.data(), data, size);
    uint8_t* blocks[1] = {padded.data()};
    MemoryCacherReadBlocks reader(blocks, size, padded.size());
    ResourceImageGroup images;
    images.images[2] = &image;
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(reader, 0, size);
    transfer.GetCursor().SetResourceImages(images);
    clip.SerializeRead(transfer);
    transfer.GetCursor().Finish();
}

void CheckInsideFolder(const AudioClip& clip)
{
    const EngineString& path = clip.GetStreamingInfo().path;
    if (path.empty())
        return;
    if (path.compare(0, sizeof(kFolder) - 1, kFolder) != 0 || path.find("/../") != EngineString::npos ||
        path.find("/./") != EngineString::npos || path.find('\0') != EngineString::npos ||
        (path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0))
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = [] {
        StartEngineRuntime();
        return true;
    }();
    (void)started;
    static ResourceImage image(EngineString(kFolder) + "mainData.resS", true);
    AudioClip* clip = static_cast<AudioClip*>(CreateObjectOfClass(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    Read(*clip, data, size, image);
    CheckInsideFolder(*clip);
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToVector(*clip, again, 0);
    AudioClip* copy = static_cast<AudioClip*>(CreateObjectOfClass(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    Read(*copy, again.data(), again.size(), image);
    CheckInsideFolder(*copy);
    DeleteObject(copy);
    DeleteObject(clip);
    return 0;
}
