/*
 * Runs container downloads through cached web streams into a temporary home folder and inspects
 * what the download cache leaves on disk. The fixture points the caches folder at that home and
 * then restarts the process-wide manager, so each test works on a cache of its own. Finished
 * entries are looked for under "Shared", and "Temp" must be empty once a download has succeeded,
 * failed or fallen back to memory. The last test lays out entry folders by hand and lets the
 * opening scan sort them.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <set>

#include "foundation/File.h"
#include "foundation/PathUtils.h"
#include "foundation/StringUtils.h"
#include "foundation/WebStream.h"
#include "foundation/WebStreamDiskCache.h"
#include "foundation/tests/TempDirectory.h"
#include "foundation/tests/WebContainerBuilder.h"
#include "platform/host/HostFolders.h"
#include "player/CachingManager.h"

namespace
{
class CacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder override has to be in place before Init() opens the cache, or the manager
        // would work outside the temporary home.
        m_Library = JoinPath(m_Home.Path(), "Library");
        SetHostFolderOverride(HostFolder::kCaches, JoinPath(m_Library, "Caches").c_str());
        InstallWebStreamCacheServices();
        // The manager lives for the process: each test starts it afresh on its own home.
        GetCachingManager().Init();
    }
    void TearDown() override
    {
        // The scan thread reads the home folder: let it finish before the folder and the
        // process go away under it.
        GetCachingManager().GetActiveCache().WaitForScan();
        SetWebStreamCacheServices(nullptr);
        ClearHostFolderOverrides();
    }
    EngineString Root() const { return JoinPath(m_Library, "QuarnCache"); }

    // Downloads a container through a cached web stream.
    WebStream* Download(const std::string& container, const EngineString& url, int version, uint32_t crc)
    {
        // The stream gets the container in pieces of 7 KiB, and the last piece carries the end
        // flag. An empty container would skip the loop and never send that flag. The Retain() here
        // belongs to the caller, who gives it back with Release(); waiting for the decode thread
        // lets the caller check the result at once.
        WebStream* stream = new WebStream(url, version, crc);
        stream->Retain();
        for (size_t at = 0; at < container.size(); at += 7 * 1024)
        {
            const size_t n = std::min<size_t>(7 * 1024, container.size() - at);
            stream->FeedData((const uint8_t*)container.data() + at, (uint32_t)n, at + n == container.size());
            FileStream::UpdateAllStreams();
        }
        stream->WaitForDecodeThread();
        return stream;
    }

    TempDirectory m_Home;
    EngineString m_Library;
};

std::vector<webtest::PackedFile> ThreeFiles()
{
    return {{"mainData", webtest::Filler(60000, 1)},
            {"level0", webtest::Filler(90000, 2)},
            {"sharedassets0.assets", webtest::Filler(30000, 3)}};
}

std::set<EngineString> Entries(const EngineString& path)
{
    std::set<EngineString> entries;
    GetDirectoryEntries(path, entries);
    return entries;
}
}

TEST_F(CacheTest, CachedDownloadLeavesAnEntryFolderWithItsFilesAndInfo)
{
    for (bool compressed : {true, false})
    {
        const std::vector<webtest::PackedFile> files = ThreeFiles();
        webtest::ContainerOptions options;
        options.compressed = compressed;
        // The last segments differ, so the two passes leave two entries, as the count at the end
        // expects. The query is not part of the hashed name: 11 characters of "web.unity3d" are
        // hashed, without "?q=1".
        const EngineString url = compressed ? "http://127.0.0.1/a/web.unity3d?q=1" : "http://127.0.0.1/raw.bin";
        WebStream* stream = Download(webtest::BuildContainer(files, options), url, 0, webtest::FilesCrc(files));
        EXPECT_FALSE(stream->HasError()) << stream->GetError();
        EXPECT_TRUE(stream->IsCached());
        EXPECT_TRUE(stream->IsDone());
        EXPECT_EQ(3, stream->GetLevelsComplete());
        stream->Release();

        const EngineString entry =
            JoinPath(JoinPath(Root(), "Shared"), SHA1Hex(compressed ? "web.unity3d" : "raw.bin", compressed ? 11 : 7));
        ASSERT_TRUE(IsDirectoryCreated(entry)) << entry;
        for (const webtest::PackedFile& file : files)
        {
            EngineString content;
            ASSERT_TRUE(ReadFileToString(content, JoinPath(entry, file.name.c_str())));
            EXPECT_TRUE(content.c_str() == file.data) << file.name;
        }
        EngineString info;
        ASSERT_TRUE(ReadFileToString(info, JoinPath(entry, "__info")));
        const int time = ReadEntryInfo(entry);
        EXPECT_GT(time, 0);
        // The info text holds a marker of -1, the last-use time, the number of files and then one
        // name per line. The time is read back first because it depends on when the test runs.
        EXPECT_EQ(FormatString("-1\n%d\n3\nmainData\nlevel0\nsharedassets0.assets\n", time), info);
        EXPECT_FALSE(IsFileCreated(JoinPath(entry, "__lock")));
        EXPECT_TRUE(Entries(JoinPath(Root(), "Temp")).empty());
    }
    EXPECT_EQ(2u, GetCachingManager().GetActiveCache().GetEntryCount());
}

TEST_F(CacheTest, FailedCachedDownloadsLeaveNoTrace)
{
    const std::vector<webtest::PackedFile> files = ThreeFiles();
    const std::string container = webtest::BuildContainer(files);
    // A wrong CRC and a short body: nothing is kept.
    WebStream* wrong = Download(container, "http://127.0.0.1/x", 0, 0x1234abcd);
    // A find() result of 0 means the message starts with this text; the computed CRC that follows
    // is left open.
    EXPECT_EQ(0u, wrong->GetError().find("CRC Mismatch. Expected 1234abcd, got "));
    wrong->Release();
    WebStream* cut = Download(container.substr(0, container.size() - 50), "http://127.0.0.1/y", 0, 0);
    EXPECT_EQ("Bad file length.", cut->GetError());
    cut->Release();
    // A directory, or a level, that runs past the 1 MiB payload the LZMA header claims.
    const uint32_t claim = 1u << 20;
    // The file claims 2^30 = 1073741824 bytes. The reported end, 1073741843, is 19 higher because
    // the file's data starts at byte 19 of the payload.
    WebStream* filePast =
        Download(webtest::BuildClaimingContainer("level0", 1u << 30, claim, claim), "http://127.0.0.1/f", 0, 0);
    EXPECT_EQ("Invalid Quarn Web File (the file 'level0' ends at byte 1073741843, past the 1048576 bytes of the payload).",
              filePast->GetError());
    EXPECT_TRUE(filePast->IsDone());
    filePast->Release();
    // Here the file's 1000 bytes fit into the 1 MiB payload, so the check on the level's end is
    // the one that fails.
    WebStream* levelPast =
        Download(webtest::BuildClaimingContainer("level0", 1000, claim, 1u << 30), "http://127.0.0.1/l", 0, 0);
    EXPECT_EQ("Invalid Quarn Web File (the level 0 ends at byte 1073741824, past the 1048576 bytes of the payload).",
              levelPast->GetError());
    EXPECT_TRUE(levelPast->IsDone());
    levelPast->Release();
    EXPECT_TRUE(Entries(JoinPath(Root(), "Temp")).empty());
    EXPECT_TRUE(Entries(JoinPath(Root(), "Shared")).size() <= 1); // the cache's own __info only
    EXPECT_EQ(0u, GetCachingManager().GetActiveCache().GetEntryCount());
}

TEST_F(CacheTest, NoSpaceFallsBackToMemory)
{
    // A limit of 10 bytes cannot take the 180000 bytes of ThreeFiles(). The download must still
    // succeed, held in compressed memory and not marked as cached.
    GetCachingManager().CreateActiveCache("Shared", 10, false);
    const std::vector<webtest::PackedFile> files = ThreeFiles();
    WebStream* stream = Download(webtest::BuildContainer(files), "http://127.0.0.1/big", 0, webtest::FilesCrc(files));
    EXPECT_FALSE(stream->HasError()) << stream->GetError();
    EXPECT_FALSE(stream->IsCached());
    EXPECT_EQ(kFileStreamCompressedMemory, stream->GetFileStream()->GetStreamKind());
    EXPECT_EQ(3, stream->GetLevelsComplete());
    stream->Release();
    EXPECT_TRUE(Entries(JoinPath(Root(), "Temp")).empty());
}

TEST_F(CacheTest, EntryNamesKeepTheLastSegmentAndTheVersion)
{
    Cache& cache = GetCachingManager().GetActiveCache();
    EXPECT_EQ(SHA1Hex("b.bin", 5), GetCacheEntryName(cache, "http://h/a/b.bin?x=1", 0));
    EXPECT_EQ(GetCacheEntryName(cache, "http://h/a/b.bin?x=2", 0), GetCacheEntryName(cache, "http://h/a/b.bin", 0));
    // The name starts after the last slash of the whole URL, even one inside the query, so this
    // one yields "c" and not "b.bin".
    EXPECT_EQ(SHA1Hex("c", 1), GetCacheEntryName(cache, "http://h/a/b.bin?x=/c", 0));
    // A version other than 0 joins the hashed name as "@3"; version 0 adds nothing.
    EXPECT_EQ(SHA1Hex("b.bin@3", 7), GetCacheEntryName(cache, "http://h/a/b.bin", 3));
    EXPECT_EQ(40u, GetCacheEntryName(cache, "noslash", 0).size());
}

TEST_F(CacheTest, ScanDropsExpiredEntriesAndCountsTheRest)
{
    const EngineString shared = JoinPath(Root(), "Shared");
    const int now = (int)time(nullptr);
    const EngineString old = JoinPath(shared, "old");
    const EngineString fresh = JoinPath(shared, "fresh");
    const EngineString broken = JoinPath(shared, "broken");
    for (const EngineString& folder : {old, fresh, broken})
    {
        ASSERT_TRUE(CreateDirectoryRecursive(folder));
        ASSERT_TRUE(WriteBytesToFile("12345", 5, JoinPath(folder, "data")));
    }
    // An age of 151 days is past the expiry and ten seconds is not. The "broken" folder gets no
    // info file at all, yet the scan keeps and counts it.
    WriteEntryInfo(old, {"data"}, now - 151 * 86400);
    WriteEntryInfo(fresh, {"data"}, now - 10);
    // A stale temp folder of an earlier run goes too, its "__lock" no longer held.
    const EngineString temp = JoinPath(JoinPath(Root(), "Temp"), "0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(CreateDirectoryRecursive(temp));
    ASSERT_TRUE(WriteBytesToFile("", 0, JoinPath(temp, "__lock")));

    GetCachingManager().Init();
    Cache& cache = GetCachingManager().GetActiveCache();
    cache.WaitForScan();
    EXPECT_FALSE(IsDirectoryCreated(old));
    EXPECT_TRUE(IsDirectoryCreated(fresh));
    EXPECT_FALSE(IsDirectoryCreated(temp));
    EXPECT_EQ(2u, cache.GetEntryCount());
    // WriteEntryInfo returns the size of the info it writes, and the same arguments give the same
    // text again. The sum is 5 data bytes in each of the two folders plus the info of "fresh".
    EXPECT_EQ(5 + 5 + (int64_t)WriteEntryInfo(fresh, {"data"}, now - 10), cache.GetUsed());
    // The unlimited shared cache never evicts; a limit evicts the entry without info first.
    EXPECT_TRUE(cache.FreeSpace(1000));
    EXPECT_TRUE(IsDirectoryCreated(broken));
    // With the limit set to what is in use, no byte is free. Asking for 5 evicts "broken", whose 5
    // bytes are just enough, so "fresh" stays.
    cache.m_Maximum = cache.GetUsed();
    EXPECT_TRUE(cache.FreeSpace(5));
    EXPECT_FALSE(IsDirectoryCreated(broken));
    EXPECT_TRUE(IsDirectoryCreated(fresh));
    // The expiry is written to the cache info file and read back at the next opening.
    EngineString info;
    ASSERT_TRUE(ReadFileToString(info, JoinPath(shared, "__info")));
    EXPECT_EQ(0u, info.find(FormatString("%d\n1\n", cache.GetExpiry())));
}
