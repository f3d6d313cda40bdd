/*
 * Serializes a Texture2D to bytes in memory and reads it back, checking the binary layout as well
 * as the values. Write and Read wrap the transfer classes, so the tests handle plain byte vectors
 * that they can compare with a stored file or alter before reading. One test covers the intact
 * round trip, the other a size field that contradicts the texture's dimensions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "core/Object.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/BinaryWriteTransfer.h"
#include "core/serialize/CacheReader.h"
#include "core/serialize/CacheWriter.h"
#include "gfx/image/TextureFormat.h"
#include "textures/Texture2D.h"
#include "textures/tests/TextureTestSupport.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// The writer keeps its data in fixed-size blocks, which are joined here into one vector. The
// length is taken after Complete, and the last block is copied only up to that length.
Bytes Write(Object& object)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryWriteTransfer transfer(writer, 0);
    object.SerializeWrite(transfer);
    transfer.Complete();
    Bytes bytes(writer.GetFileLength());
    for (size_t offset = 0; offset < bytes.size(); offset += BlockMemoryCacheWriter::kBlockSize)
        memcpy(bytes.data() + offset, writer.GetCacheBlocks()[offset / BlockMemoryCacheWriter::kBlockSize],
               std::min(BlockMemoryCacheWriter::kBlockSize, bytes.size() - offset));
    return bytes;
}

// Takes the bytes by value because it pads its copy to a multiple of four: 61 bytes become a
// 64-byte block, while 64 stay 64. The cursor is still bounded by the unpadded size. The block
// pointer is taken after the resize, which may move the storage.
bool Read(Object& object, Bytes bytes)
{
    const size_t size = bytes.size();
    const size_t blockSize = (size + 3) & ~size_t(3);
    bytes.resize(blockSize);
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks reader(&block, size, blockSize);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(reader, 0, size);
    object.SerializeRead(transfer);
    const bool error = transfer.GetCursor().HasError();
    transfer.GetCursor().Finish();
    return !error;
}
}

TEST(Texture2DSerialize, RoundTripsAndMatchesTheSeedLayout)
{
    TexturePtr texture(CreateTexture2D());
    texture->SetName("tex");
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0));
    // Sixteen different values, so a shifted or swapped byte would show in the comparison.
    for (int i = 0; i < 16; ++i)
        texture->GetRawImageData()[i] = (UInt8)i;
    texture->GetSettings().m_WrapMode = 0;
    const Bytes written = Write(*texture);

    // The fuzz corpus's seed was written by hand in the same layout.
    std::ifstream seed(QUARN_SOURCE_DIR "/textures/fuzz/corpus/Texture2DTransferFuzz/rgba32_2x2.bin", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. If the file
    // cannot be opened the vector is empty and the comparison below fails.
    const Bytes expected((std::istreambuf_iterator<char>(seed)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, expected);

    TexturePtr copy(CreateTexture2D());
    ASSERT_TRUE(Read(*copy, written));
    EXPECT_EQ(copy->PixelDataWidth(), 2);
    EXPECT_EQ(copy->GetCompleteImageSize(), 16);
    ASSERT_NE(copy->GetRawImageData(), nullptr);
    EXPECT_EQ(copy->GetRawImageData()[15], 15);
    EXPECT_FLOAT_EQ(copy->GetTexelSizeX(), 0.5f);
}

TEST(Texture2DSerialize, ABlobThatDoesNotMatchTheFieldsIsRefused)
{
    TexturePtr texture(CreateTexture2D());
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0));
    Bytes bytes = Write(*texture);
    // m_CompleteImageSize (after the empty name's 4 bytes, width and height) claims 64 bytes.
    bytes[12] = 64;
    TexturePtr copy(CreateTexture2D());
    LogCapture log;
    // The result is not checked: the refusal is judged by the log message and by the texture
    // ending with no pixels and width 0.
    Read(*copy, bytes);
    EXPECT_EQ(log.Count("Texture2D image data does not match"), 1);
    EXPECT_EQ(copy->GetRawImageData(), nullptr);
    EXPECT_EQ(copy->PixelDataWidth(), 0);
}
