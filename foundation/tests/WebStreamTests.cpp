/*
 * Drives the web stream decoder with containers built in memory and checks what it makes of them.
 * Bytes go from the builder through FeedData in pieces; UpdateAllStreams or WaitForDecodeThread
 * brings the progress forward, and the checks then read the levels complete, the error text and
 * the directory entries. Later tests feed the file stream classes directly, without a WebStream
 * around them. Decoding in steps and the disk cache factory are process-wide settings, so a test
 * that changes one puts it back once its streams are gone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "foundation/Thread.h"
#include "foundation/WebStream.h"
#include "foundation/WebStreamFile.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/tests/WaitUntil.h"
#include "foundation/tests/WebContainerBuilder.h"

using webtest::BuildContainer;
using webtest::ContainerOptions;
using webtest::PackedFile;

namespace
{
// The pointer goes into the string's own buffer, so it holds only while that string lives and is
// not changed.
const uint8_t* StreamBytes(const std::string& s)
{
    return (const uint8_t*)s.data();
}

// Hands the parser exactly the bytes of the string, so a shortened string stands for a header
// still on its way. `out` is filled whatever the result; its fields mean something only after
// kWebStreamHeaderParsed.
int Parse(const std::string& bytes, WebStreamHeader* out = nullptr)
{
    WebStreamHeader header;
    const int result = ParseWebStreamHeader(header, StreamBytes(bytes), StreamBytes(bytes) + bytes.size());
    if (out != nullptr)
        *out = header;
    return result;
}

// Takes the length from the parsed header size, not from a fixed number, because it grows by 8
// bytes a level. For version 3 with three levels it is 75: 43 bytes up to the level count, 24 of
// levels, 8 for the last two words.
std::string HeaderOf(const std::string& container)
{
    WebStreamHeader header;
    ParseWebStreamHeader(header, StreamBytes(container), StreamBytes(container) + container.size());
    return container.substr(0, header.headerSize);
}

// Three files, the second across the first 102400-byte block boundary.
std::vector<PackedFile> ThreeFiles()
{
    // The directory takes 65 bytes (4 for the count, then 17, 15 and 29 for the entries), so the
    // files lie at 65 to 60065, 60065 to 150065 and 150065 to 180065 of the payload.
    return {{"mainData", webtest::Filler(60000, 1)},
            {"level0", webtest::Filler(90000, 2)},
            {"sharedassets0.assets", webtest::Filler(30000, 3)}};
}

// Copies an entry out of the block list into one string, across block boundaries where it has to.
// `end` is exclusive, so end - offset is the size; the entry's bytes must have been decoded
// already.
std::string ReadEntry(const DirectoryEntry& entry)
{
    std::string out(entry.end - entry.offset, '\0');
    CopyFromWebStreamBlocks(entry.blocks, entry.offset, (uint8_t*)out.data(), (uint32_t)out.size());
    return out;
}

// Feeds a whole container in pieces with one progress update per "frame", then waits for the
// decoder. Returns the levels complete seen after each frame.
std::vector<int> FeedInPieces(WebStream& stream, const std::string& container, size_t piece)
{
    // One count for each piece and one more after the wait: 20000 bytes in pieces of 7168 give
    // three feeds and four counts.
    std::vector<int> seen;
    for (size_t at = 0; at < container.size(); at += piece)
    {
        const size_t n = std::min(piece, container.size() - at);
        // The last argument is true just for the piece that reaches the container's end. An error
        // does not stop the loop, so a failed stream has to take the remaining pieces too.
        stream.FeedData(StreamBytes(container) + at, (uint32_t)n, at + n == container.size());
        FileStream::UpdateAllStreams();
        seen.push_back(stream.GetLevelsComplete());
    }
    // No update follows the wait, so the count read next relies on the wait itself to bring the
    // progress up to date.
    stream.WaitForDecodeThread();
    seen.push_back(stream.GetLevelsComplete());
    return seen;
}

// Holds one reference to a new stream for the length of a scope. The destructor gives it back even
// when an ASSERT leaves the test early, which a plain Release at the end would miss.
struct StreamHandle
{
    WebStream* stream;
    explicit StreamHandle(uint32_t crc, const EngineString& url = "") : stream(new WebStream(url, 0, crc))
    {
        stream->Retain();
    }
    ~StreamHandle() { stream->Release(); }
    WebStream* operator->() { return stream; }
    WebStream& operator*() { return *stream; }
};
}

TEST(WebStreamHeader, ResultsForValidCutAndInvalidHeaders)
{
    // The header is parsed without its payload. The complete size still has to equal the whole
    // container, since it is read from a header word and not measured from the bytes at hand.
    const std::string container = BuildContainer(ThreeFiles());
    const std::string header = HeaderOf(container);
    WebStreamHeader parsed;
    ASSERT_EQ(kWebStreamHeaderParsed, Parse(header, &parsed));
    EXPECT_TRUE(parsed.compressed);
    EXPECT_EQ(3u, parsed.version);
    EXPECT_EQ("3.x.x", parsed.firstVersionText);
    EXPECT_EQ("4.3.3f1", parsed.secondVersionText);
    EXPECT_EQ(container.size(), parsed.completeFileSize);
    EXPECT_EQ(3u, parsed.levels.size());
    // Every cut inside the header asks for more bytes.
    for (size_t cut = 0; cut < header.size(); ++cut)
        EXPECT_EQ(kWebStreamHeaderNeedMoreData, Parse(header.substr(0, cut))) << cut;

    // The length is passed because the text contains zero bytes and would otherwise end at the
    // first. After the signature and its terminator come 0, 0, 0, 3: a valid version, so the
    // signature alone is to blame.
    EXPECT_EQ(kWebStreamHeaderInvalid, Parse(std::string("QuarnZip\0\0\0\0\3", 13)));
    // Six bytes with no terminator could be a cut header, but they already differ from a
    // signature, so the answer is invalid and not a request for more data.
    EXPECT_EQ(kWebStreamHeaderInvalid, Parse("<html>"));

    ContainerOptions tooMany;
    // One more than the three levels the container has, so streaming could never start. The two
    // bytes added after the header keep a lack of data from being the reason.
    tooMany.levelsBeforeStreaming = 4;
    EXPECT_EQ(kWebStreamHeaderInvalid, Parse(HeaderOf(BuildContainer(ThreeFiles(), tooMany)) + "xx"));

    // With no files and no level ends the builder writes a level count of 0. Needing 0 of 0 levels
    // is consistent, so this header parses.
    ContainerOptions noLevels;
    noLevels.levelsBeforeStreaming = 0;
    noLevels.levelEnds = {};
    std::string zeroLevels = BuildContainer({}, noLevels);
    EXPECT_EQ(kWebStreamHeaderParsed, Parse(zeroLevels));

    // Version 1 headers end after the levels, without the complete size, which the parser then
    // reports as 0. That is accepted for compressed data, whose LZMA header carries a size of its
    // own.
    ContainerOptions v1;
    v1.version = 1;
    WebStreamHeader old;
    EXPECT_EQ(kWebStreamHeaderParsed, Parse(BuildContainer(ThreeFiles(), v1), &old));
    EXPECT_EQ(0u, old.completeFileSize);
    // A stored container without its size has no bound: refused.
    v1.compressed = false;
    EXPECT_EQ(kWebStreamHeaderInvalid, Parse(BuildContainer(ThreeFiles(), v1)));
}

// Feeds by hand what FeedInPieces would, because it also has to look at IsDone and IsFinished
// between the pieces. With a CRC to check, the stream must not call itself done before the last
// byte has been counted in.
TEST(WebStream, ContainerFedInPiecesCompletesLevelsInOrderAndChecksTheCrc)
{
    const std::vector<PackedFile> files = ThreeFiles();
    const std::string container = BuildContainer(files);
    StreamHandle stream(webtest::FilesCrc(files));
    bool doneBeforeFinish = false;
    std::vector<int> seen;
    for (size_t at = 0; at < container.size(); at += 7 * 1024)
    {
        const size_t n = std::min<size_t>(7 * 1024, container.size() - at);
        stream->FeedData(StreamBytes(container) + at, (uint32_t)n, at + n == container.size());
        FileStream::UpdateAllStreams();
        seen.push_back(stream->GetLevelsComplete());
        // IsDone is read first. In the other order, a decoder that finished between the two calls
        // could look done too early.
        doneBeforeFinish |= stream->IsDone() && !stream->IsFinished();
    }
    stream->WaitForDecodeThread();
    seen.push_back(stream->GetLevelsComplete());
    EXPECT_FALSE(doneBeforeFinish);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(3, seen.back());
    EXPECT_FALSE(stream->HasError()) << stream->GetError();
    EXPECT_TRUE(stream->IsFinished());
    EXPECT_TRUE(stream->IsDone());

    const std::vector<DirectoryEntry> directory = stream->GetFileStream()->GetDirectory();
    ASSERT_EQ(3u, directory.size());
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(files[i].name, directory[i].name.c_str());
        EXPECT_TRUE(ReadEntry(directory[i]) == files[i].data) << i;
    }
    // These two checks keep the test data honest: level0 runs from 60065 to 150065, so reading it
    // back above really crossed the boundary at 102400.
    EXPECT_LT(directory[1].offset, kWebStreamBlockSize);
    EXPECT_GT(directory[1].end, kWebStreamBlockSize);
    EXPECT_EQ(0, WebStream::LiveCount());
}

TEST(WebStream, WithoutCrcDoneAsSoonAsTheFirstLevelIsThere)
{
    // Only full 128 KiB chunks are decoded before the end: the first level lies in the first one.
    const std::vector<PackedFile> files = {{"mainData", webtest::Filler(1000, 1)},
                                           {"level0", webtest::Filler(400000, 2)},
                                           {"level1", webtest::Filler(1000, 3)}};
    // The filler draws on 23 letters, about 4.5 bits each, so the 400000 bytes of level0 stay well
    // above 128 KiB when compressed. Without that, no full chunk would be there before the end and
    // the wait below would run out.
    const std::string container = BuildContainer(files);
    StreamHandle stream(0);
    // Everything but the last bytes: the first level is complete, the stream is not finished.
    const size_t most = container.size() - 10;
    // The last ten bytes are held back with the flag false, so the stream cannot finish yet,
    // however fast the decoder is.
    stream->FeedData(StreamBytes(container), (uint32_t)most, false);
    // The decode thread gets there in its own time.
    WaitUntil([&] { return stream->IsDone(); }, [] { FileStream::UpdateAllStreams(); });
    // The result of the wait is not used; if it gave up, this check is the one that reports it.
    EXPECT_TRUE(stream->IsDone());
    EXPECT_FALSE(stream->IsFinished());
    stream->FeedData(StreamBytes(container) + most, 10, true);
    stream->WaitForDecodeThread();
    EXPECT_EQ(3, stream->GetLevelsComplete());
}

// Each case breaks one thing in an otherwise well-formed container and names the message it must
// end with. A CRC of 0 turns that check off, so the other cases fail for their own reason.
TEST(WebStream, FailuresEndTheStreamWithTheirMessage)
{
    const std::vector<PackedFile> files = ThreeFiles();
    const std::string container = BuildContainer(files);
    struct Case
    {
        // Printed with a failed check, to tell which case it was.
        const char* what;
        std::string bytes;
        uint32_t crc;
        // Compared as the beginning of the error, so it may stop before a part that is computed,
        // such as the CRC found.
        std::string message;
    };
    std::string badProps = container;
    const size_t payloadAt = HeaderOf(container).size();
    // The first LZMA property byte packs three settings as lc + 9 * (lp + 5 * pb), at most 8 + 9 *
    // 24 = 224. 0xe1 is 225, the first value out of range.
    badProps[payloadAt] = (char)0xe1;
    char props[16];
    // The message quotes the five property bytes, and four of them come from the container as
    // built. The casts matter: where char is signed, a byte such as 0x80 would widen to a negative
    // int and print as eight digits.
    snprintf(props, sizeof(props), "%02x%02x%02x%02x%02x", 0xe1, (uint8_t)container[payloadAt + 1],
             (uint8_t)container[payloadAt + 2], (uint8_t)container[payloadAt + 3], (uint8_t)container[payloadAt + 4]);
    std::string corrupt = container;
    // The damage starts 200 bytes in, well past the 13-byte LZMA header, and keeps the length. So
    // the header still decodes, and the failure comes from the data itself.
    for (size_t i = payloadAt + 200; i < payloadAt + 400; ++i)
        corrupt[i] = (char)0xff;
    // Payloads past what a stream may unpack: 1 GiB of zeros in 150 KB, and a stored container
    // whose complete size (the last word but one of its header) claims one byte more than that.
    const uint32_t big = 1u << 30;
    const std::string zeros = webtest::BuildZerosContainer("level0", big);
    // The builder returns an empty string when it cannot make the data; fed to a stream, that
    // would test nothing.
    ASSERT_FALSE(zeros.empty());
    ContainerOptions raw;
    raw.compressed = false;
    std::string stored = BuildContainer(files, raw);
    const size_t storedHeader = HeaderOf(stored).size();
    std::string word;
    // The payload size is the complete size less the header, so a 75-byte header gives 75 +
    // 268435456 + 1. The word sits 8 bytes before the header's end, at 67.
    webtest::PutWord(word, (uint32_t)storedHeader + kWebStreamMaxPayloadSize + 1);
    stored.replace(storedHeader - 8, 4, word);
    // Directories and levels that run past the payload the LZMA header claims (1 MiB): the file's
    // bytes, or the level's, would never come. The stored one names a file of 1000000 bytes in a
    // payload of 19.
    const uint32_t claim = 1u << 20;
    // One bound is broken at a time: here the level ends with the payload and the file runs past
    // it; in the next container the file of 1000 bytes fits and the level runs past.
    const std::string filePast = webtest::BuildClaimingContainer("level0", big, claim, claim);
    const std::string levelPast = webtest::BuildClaimingContainer("level0", 1000, claim, big);
    ASSERT_FALSE(filePast.empty());
    ASSERT_FALSE(levelPast.empty());
    std::string storedPast = BuildContainer({{"a", "12345"}}, raw);
    word.clear();
    webtest::PutWord(word, 1000000);
    // In the payload, the size word of the first file follows the count (4), the name "a" with its
    // terminator (2) and the offset (4), hence 10. The data starts at 14, so the file now claims
    // to end at 1000014.
    storedPast.replace(HeaderOf(storedPast).size() + 10, 4, word);
    const auto tooLarge = [](uint64_t size) {
        return "Invalid Quarn Web File (the payload of " + std::to_string(size) +
               " bytes is larger than the 268435456 bytes a web stream may unpack).";
    };
    // The expected numbers follow from the 19-byte directory of a file named level0: 19 +
    // 1073741824 = 1073741843. The cut LZMA header keeps 7 of its 13 bytes, which are 5 of
    // properties and 8 of size.
    const Case cases[] = {
        {"wrong crc", container, 0x1234abcd, "CRC Mismatch. Expected 1234abcd, got "},
        {"short", container.substr(0, container.size() - 100), 0, "Bad file length."},
        {"props", badProps, 0, std::string("Invalid Quarn Web File (Couldn't Decode LZMA Header, Error 8, props: ") + props + ")"},
        {"lzma header cut", container.substr(0, payloadAt + 7), 0,
         "Invalid Quarn Web File (LZMA header to short, got 7, needed 13)."},
        {"corrupt", corrupt, 0, "Invalid Quarn Web File (Decompression Failure)."},
        {"1 GiB of zeros", zeros, 0, tooLarge(big + 19)},
        {"stored past the cap", stored, 0, tooLarge(kWebStreamMaxPayloadSize + 1)},
        {"a file past the payload", filePast, 0,
         "Invalid Quarn Web File (the file 'level0' ends at byte 1073741843, past the 1048576 bytes of the payload)."},
        {"a level past the payload", levelPast, 0,
         "Invalid Quarn Web File (the level 0 ends at byte 1073741824, past the 1048576 bytes of the payload)."},
        {"a stored file past the payload", storedPast, 0,
         "Invalid Quarn Web File (the file 'a' ends at byte 1000014, past the 19 bytes of the payload)."},
    };
    for (const Case& c : cases)
    {
        StreamHandle stream(c.crc);
        FeedInPieces(*stream, c.bytes, 7 * 1024);
        EXPECT_TRUE(stream->HasError()) << c.what;
        EXPECT_TRUE(stream->IsDone()) << c.what;
        EXPECT_EQ(0u, stream->GetError().find(c.message.c_str())) << c.what << ": " << stream->GetError();
    }
}

// The extra bytes make the data longer than the header's complete size, which must not count as a
// wrong length. The CRC is given so that extra bytes taken into the files would show as a
// mismatch.
TEST(WebStream, BytesPastTheLzmaEndAreDropped)
{
    const std::vector<PackedFile> files = ThreeFiles();
    const std::string container = BuildContainer(files) + std::string(5000, 'z');
    StreamHandle stream(webtest::FilesCrc(files));
    FeedInPieces(*stream, container, 64 * 1024);
    EXPECT_FALSE(stream->HasError()) << stream->GetError();
    EXPECT_EQ(3, stream->GetLevelsComplete());
}

// A stored payload skips the LZMA decoder but must give the same levels, CRC and directory. Entry
// 1 is read back because it spans two blocks.
TEST(WebStream, StoredContainerThroughTheStream)
{
    const std::vector<PackedFile> files = ThreeFiles();
    ContainerOptions raw;
    raw.compressed = false;
    const std::string container = BuildContainer(files, raw);
    StreamHandle stream(webtest::FilesCrc(files));
    FeedInPieces(*stream, container, 7 * 1024);
    EXPECT_FALSE(stream->HasError()) << stream->GetError();
    EXPECT_EQ(3, stream->GetLevelsComplete());
    EXPECT_EQ(kFileStreamUncompressedMemory, stream->GetFileStream()->GetStreamKind());
    const std::vector<DirectoryEntry> directory = stream->GetFileStream()->GetDirectory();
    ASSERT_EQ(3u, directory.size());
    EXPECT_TRUE(ReadEntry(directory[1]) == files[1].data);

    // One byte short and without a CRC, so only the length check can find it.
    StreamHandle shortStream(0);
    FeedInPieces(*shortStream, container.substr(0, container.size() - 1), 7 * 1024);
    EXPECT_EQ("Bad file length.", shortStream->GetError());
}

// The last flag is never given, so the stream still expects data when its only reference goes. The
// count is read right after with no wait, so Release must have ended the stream by the time it
// returns. The cut at 100 covers the 75-byte header and 25 bytes of payload.
TEST(WebStream, ReleasedWhileDecodingEndsCleanly)
{
    const std::string container = BuildContainer(ThreeFiles());
    for (size_t cut : {size_t(0), size_t(100), container.size() / 2})
    {
        WebStream* stream = new WebStream("", 0, 0);
        stream->Retain();
        stream->FeedData(StreamBytes(container), (uint32_t)cut, false);
        stream->Release();
    }
    EXPECT_EQ(0, WebStream::LiveCount());
}

// Decoding in steps: every FeedData returns with each complete chunk decoded, and the last with
// the stream finished, so what the progress sees after each piece follows the feed alone.
TEST(WebStream, DecodedInStepsEachFeedReturnsWithItsChunksDecoded)
{
    const std::vector<PackedFile> files = {{"mainData", webtest::Filler(200000, 1)},
                                           {"level0", webtest::Filler(90000, 2)},
                                           {"sharedassets0.assets", webtest::Filler(30000, 3)}};
    ContainerOptions raw;
    raw.compressed = false;
    const std::string container = BuildContainer(files, raw);
    const uint32_t headerSize = (uint32_t)HeaderOf(container).size();
    // The container has 320140 bytes, so at least two full chunks are decoded before the last
    // piece.
    ASSERT_GT(container.size(), 2 * kWebStreamChunkSize);
    // Set before the stream is made, and cleared only after the inner scope has released it, so no
    // stream lives through a change of mode.
    SetWebStreamDecodeInSteps(true);
    {
        StreamHandle stream(webtest::FilesCrc(files));
        for (size_t at = 0; at < container.size(); at += 7 * 1024)
        {
            const size_t n = std::min<size_t>(7 * 1024, container.size() - at);
            const bool last = at + n == container.size();
            stream->FeedData(StreamBytes(container) + at, (uint32_t)n, last);
            // The last feed also decodes the incomplete chunk at the end, so the formula below no
            // longer fits; the checks after the loop take over.
            if (last)
                break;
            const size_t chunks = (at + n) / kWebStreamChunkSize;
            // Chunks are counted over the whole container, the payload without its header. After
            // 18 pieces (129024 bytes) no chunk is full; after 19 (136192) one is, giving 131072 -
            // 75 = 130997. Zero chunks is a case of its own because 0 - 75 would wrap around.
            ASSERT_EQ(chunks == 0 ? 0u : (uint32_t)(chunks * kWebStreamChunkSize) - headerSize, stream->GetProcessedPayload()) << at;
            ASSERT_FALSE(stream->IsFinished()) << at;
        }
        EXPECT_TRUE(stream->IsFinished());
        EXPECT_EQ((uint32_t)container.size() - headerSize, stream->GetProcessedPayload());
        // Nothing here waits for a decode thread, so the levels need this update before they are
        // read.
        FileStream::UpdateAllStreams();
        EXPECT_EQ(3, stream->GetLevelsComplete());
        EXPECT_FALSE(stream->HasError()) << stream->GetError();

        // Released before its data is all there, and with its header cut: the stream ends all the same.
        for (size_t cut : {size_t(0), size_t(100), container.size() / 2})
        {
            WebStream* partial = new WebStream("", 0, 0);
            partial->Retain();
            partial->FeedData(StreamBytes(container), (uint32_t)cut, false);
            partial->Release();
        }
    }
    SetWebStreamDecodeInSteps(false);
    EXPECT_EQ(0, WebStream::LiveCount());
}

namespace
{
// A global because the factory is a plain function and has nowhere else to leave its result.
std::thread::id g_FileStreamMaker;
// Notes the calling thread and makes nothing. The test still expects the stream to finish without
// an error, so a null result must not count as a failure.
FileStream* RecordMakerThread(bool, const EngineString&, int)
{
    g_FileStreamMaker = std::this_thread::get_id();
    return nullptr;
}
}

// Decoding in steps starts no thread: the file stream is made (and the data decoded) on the thread
// that feeds, so nothing of the stream's runs beside it.
TEST(WebStream, DecodedInStepsOnTheFeedingThread)
{
    const std::string container = BuildContainer(ThreeFiles());
    // Reset to an id that belongs to no thread: if the factory were never called, the comparison
    // at the end would fail instead of passing on an old value.
    g_FileStreamMaker = std::thread::id();
    SetWebStreamDiskCacheFactory(RecordMakerThread);
    SetWebStreamDecodeInSteps(true);
    {
        StreamHandle stream(0, "http://127.0.0.1/a.quarnweb");
        stream->FeedData(StreamBytes(container), (uint32_t)container.size(), true);
        EXPECT_TRUE(stream->IsFinished());
        EXPECT_FALSE(stream->HasError()) << stream->GetError();
    }
    SetWebStreamDecodeInSteps(false);
    SetWebStreamDiskCacheFactory(nullptr);
    EXPECT_EQ(std::this_thread::get_id(), g_FileStreamMaker);
}

// The junk is the start of a valid header, for which the parser would ask for more. With the last
// flag set nothing more can come, so the stream has to turn that into an error.
TEST(WebStream, HeaderNotInTheFirstChunkIsAnError)
{
    StreamHandle stream(0);
    const std::string junk = "QuarnWeb";
    stream->FeedData(StreamBytes(junk), (uint32_t)junk.size(), true);
    stream->WaitForDecodeThread();
    EXPECT_EQ("Invalid Quarn Web File (Can't parse header).", stream->GetError());
}

// A piece that does not fit is refused whole, not cut to size: 4096 + 1000 is past 5000, so the
// count stays at 4096. The stream remains usable, and 904 more bytes fill it exactly.
TEST(UncompressedFileStream, DataPastTheExpectedSizeIsLoggedAndNotStored)
{
    ConsoleCapture log;
    UncompressedFileStream stream;
    stream.SetExpectedSize(5000);
    const std::string bytes(4096, 'a');
    stream.ProcessData(StreamBytes(bytes), 4096);
    stream.ProcessData(StreamBytes(bytes), 1000);
    EXPECT_TRUE(log.LoggedOnly("Processing more than expected, 5096 < 5000"));
    EXPECT_EQ(4096u, stream.GetProcessedSize());
    stream.ProcessData(StreamBytes(bytes), 904);
    EXPECT_EQ(5000u, stream.GetProcessedSize());
}

TEST(CompressedFileStream, AnnouncedSizeUpToTheCapAllocatesOnlyWhatArrives)
{
    struct Case
    {
        uint64_t announced;
        // Whether the announced size is within the cap; a refused one must leave the processed
        // size at 0.
        bool accepted;
    };
    // Past 4 GiB the whole 64-bit size counts, not only the low half the stream keeps.
    const Case cases[] = {{kWebStreamMaxPayloadSize, true},
                          {kWebStreamMaxPayloadSize + 1, false},
                          {0xFFFFFFFFu, false},
                          {(1ull << 32) + 1000, false},
                          {UINT64_MAX, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.announced);
        // 13 header bytes announcing the size, then a little real data.
        std::string lzma = webtest::CompressLzma(std::string(1000, 'q'));
        // Overwrites the size field, 8 bytes little-endian after the 5 property bytes. For (1 <<
        // 32) + 1000 the low half alone reads 1000 and would pass.
        for (int i = 0; i < 8; ++i)
            lzma[5 + i] = (char)(c.announced >> (8 * i));
        CompressedFileStreamMemory stream;
        stream.ProcessData(StreamBytes(lzma), (uint32_t)lzma.size());
        if (c.accepted)
        {
            EXPECT_FALSE(stream.HasError()) << stream.GetErrorMessage();
            EXPECT_EQ(c.announced, stream.GetTotalSize());
            // At least, not exactly: the decoder was told a far larger size, so the announced end
            // does not stop it at byte 1000.
            EXPECT_GE(stream.GetProcessedSize(), 1000u);
        }
        else
        {
            EXPECT_EQ("Invalid Quarn Web File (the payload of " + std::to_string(c.announced) +
                          " bytes is larger than the 268435456 bytes a web stream may unpack).",
                      stream.GetErrorMessage().c_str());
            EXPECT_EQ(0u, stream.GetProcessedSize());
            // Refused for good: later bytes are not read as a new header.
            stream.ProcessData(StreamBytes(lzma), (uint32_t)lzma.size());
            EXPECT_EQ(0u, stream.GetProcessedSize());
        }
        stream.Finish();
    }

    // A stored payload is bounded the same way, before its blocks are made.
    UncompressedFileStream stored;
    stored.SetExpectedSize(kWebStreamMaxPayloadSize + 1);
    const std::string bytes(100, 'a');
    stored.ProcessData(StreamBytes(bytes), 100);
    EXPECT_TRUE(stored.HasError());
    EXPECT_EQ(0u, stored.GetProcessedSize());
}

TEST(FileStream, DirectoryReadListsCompleteEntriesAndRefusesUnsafeNames)
{
    const std::vector<PackedFile> files = {{"a", "12345"}, {"b", "678"}};
    const std::string payload = webtest::BuildPayload(files);
    {
        UncompressedFileStream stream;
        stream.SetExpectedSize((uint32_t)payload.size());
        // The first entry ends exactly at the processed size: listed; the second is one byte short.
        const uint32_t firstEnd = webtest::FileEnds(files)[0];
        stream.ProcessData(StreamBytes(payload), firstEnd + 2);
        ASSERT_TRUE(stream.UpdateDirectory(kUpdateDirectoryStreaming));
        EXPECT_EQ(1u, stream.GetDirectory().size());
        stream.ProcessData(StreamBytes(payload) + firstEnd + 2, (uint32_t)payload.size() - firstEnd - 2);
        ASSERT_TRUE(stream.UpdateDirectory(kUpdateDirectoryStreaming));
        EXPECT_EQ(2u, stream.GetDirectory().size());
    }
    // The name under test comes first and a good one follows, so one refused name has to fail the
    // whole directory. ReadDirectory gets the bytes directly, without any having been processed.
    for (const char* bad : {"", ".", "..", "../x", "a\\b", "a\nb"})
    {
        const std::string p = webtest::BuildPayload({{bad, "1"}, {"ok", "2"}});
        UncompressedFileStream stream;
        EXPECT_FALSE(stream.ReadDirectory(StreamBytes(p), (uint32_t)p.size())) << bad;
        EXPECT_EQ("Invalid Quarn Web File (Can't read Directory).", stream.GetErrorMessage()) << bad;
    }
    // Each name is fine alone; the repetition is what gets the directory refused.
    const std::string twice = webtest::BuildPayload({{"same", "1"}, {"same", "2"}});
    UncompressedFileStream stream;
    EXPECT_FALSE(stream.ReadDirectory(StreamBytes(twice), (uint32_t)twice.size()));
    // A cut directory is no error while streaming.
    UncompressedFileStream streaming;
    streaming.SetExpectedSize((uint32_t)payload.size());
    // Six bytes hold the count and the name "a" with its terminator, but not yet the offset. The
    // same bytes are then judged twice: incomplete while streaming, an error once the update is
    // final, which is why the final one comes last.
    streaming.ProcessData(StreamBytes(payload), 6);
    EXPECT_FALSE(streaming.UpdateDirectory(kUpdateDirectoryStreaming));
    EXPECT_FALSE(streaming.HasError());
    EXPECT_FALSE(streaming.UpdateDirectory(kUpdateDirectoryFinal));
    EXPECT_TRUE(streaming.HasError());
}

TEST(CRC32Update, MatchesTheStandardCheckValue)
{
    // CRC32Update works on the raw register: the caller supplies the starting 0xFFFFFFFF and the
    // final inversion, so a sum can be carried on from piece to piece. The length 9 leaves out the
    // literal's terminator.
    EXPECT_EQ(0xCBF43926u, CRC32Update(0xFFFFFFFFu, "123456789", 9) ^ 0xFFFFFFFFu);
}

TEST(CompressedFileStream, DictionaryIsBoundedByTheStreamAndTheContainerLimit)
{
    // A 2 GiB dictionary for 1000 bytes decodes with a dictionary of the stream's size; a 64 MiB
    // one for a stream that could need it is refused.
    std::string small = webtest::CompressLzma(std::string(1000, 'q'));
    // Bytes 1 to 4 are the dictionary size, little-endian, and this is the highest. With the 8 MiB
    // the builder wrote, the value becomes 0x80800000.
    small[4] = (char)0x80;
    CompressedFileStreamMemory clamped;
    clamped.ProcessData(StreamBytes(small), (uint32_t)small.size());
    EXPECT_FALSE(clamped.HasError()) << clamped.GetErrorMessage();
    EXPECT_EQ(1000u, clamped.GetProcessedSize());

    // The announced size becomes 0x00FFFFFF, 16777215 bytes, far below the payload cap, so the
    // refusal comes from the dictionary and not from the size. The message shows the properties as
    // 5d and then 0x04000000 in little-endian order.
    std::string big = small;
    big[1] = big[2] = big[3] = 0;
    big[4] = 0x04;                        // 64 MiB
    big[5] = big[6] = big[7] = (char)0xff; // announces 16 MiB and more
    big[8] = 0;
    CompressedFileStreamMemory refused;
    refused.ProcessData(StreamBytes(big), (uint32_t)big.size());
    EXPECT_EQ(0u, refused.GetErrorMessage().find("Invalid Quarn Web File (Couldn't Decode LZMA Header, Error 6, props: 5d00000004"))
        << refused.GetErrorMessage();
}
