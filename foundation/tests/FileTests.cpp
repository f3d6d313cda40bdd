/*
 * Runs the File class and the path functions around it against real files in temporary folders,
 * comparing return values, positions, bytes on disk and logged messages. A test usually creates
 * its own TempDirectory, performs an operation and then checks the result by a second route, such
 * as reading the file back. ConsoleCapture collects the log where the presence or absence of a
 * message matters. The base directory and the retry sleep function are process-wide settings, so a
 * test that changes one restores it before it ends.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>

#include "foundation/File.h"
#include "foundation/detail/FileRetry.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/tests/OrdinaryUser.h"
#include "foundation/tests/TempDirectory.h"

namespace
{
// Gives each offset a recognisable value: 11, 48, 85 and so on. As 37 is odd, the pattern repeats
// only after 256 bytes, so a short read from a wrong offset shows up as different content.
EngineString Bytes(size_t count)
{
    EngineString bytes(count, '\0');
    for (size_t i = 0; i < count; ++i)
        bytes[i] = (char)(i * 37 + 11);
    return bytes;
}
}

TEST(File, MakeAbsolutePathJoinsRelativePathsToTheBaseDirectory)
{
    SetBaseDirectory("/base/dir");
    EXPECT_EQ("/a/b", MakeAbsolutePath("/a/b"));
    EXPECT_EQ("/base/dir/a/b", MakeAbsolutePath("a/b"));
    // An empty path gives the base directory itself, without a trailing slash.
    EXPECT_EQ("/base/dir", MakeAbsolutePath(""));
    EXPECT_EQ("/base/dir", GetBaseDirectory());
    ClearBaseDirectory();
    EXPECT_EQ("", GetBaseDirectory());
    // With no base directory set, a relative path comes back unchanged.
    EXPECT_EQ("a/b", MakeAbsolutePath("a/b"));
}

TEST(File, NewFileIsClosedAtPositionZero)
{
    File file;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(0, file.GetPosition());
    EXPECT_EQ("", file.GetPath());
    // Closing a file that was never opened counts as success.
    EXPECT_TRUE(file.Close());
}

TEST(File, OpeningAMissingFileLogsThePathUnlessSilenced)
{
    TempDirectory temp;
    EngineString missing = temp / "missing.bin";
    ConsoleCapture log;
    File file;

    // The flag silences only the log; the return value still reports the failure.
    EXPECT_FALSE(file.Open(missing, kReadPermission, kFileFlagSilentReturnOnOpenFail));
    EXPECT_EQ(0, log.MessageCount());

    EXPECT_FALSE(file.Open(missing, kReadPermission, 0));
    EXPECT_EQ(1, log.MessageCount());
    // The second argument is the source line printed with the message, so this matches the whole
    // console entry and not just its wording.
    EXPECT_EQ(1, log.CountMessage("Failed to open file at path: " + missing, 293));
    EXPECT_FALSE(file.IsOpen());
}

namespace
{
// State shared between the retry tests and CountingSleep, which is passed as a plain function and
// so has no other way to receive it. Each test must set the counters and g_CreateAtSleep before it
// installs the function.
int g_Sleeps;
double g_SleptSeconds;
EngineString g_CreateOnSleep;
int g_CreateAtSleep;

// Stands in for the real wait, so the retry tests take no time. It adds up the requested seconds
// and, on the sleep numbered g_CreateAtSleep, creates an empty file at g_CreateOnSleep.
void CountingSleep(double seconds)
{
    ++g_Sleeps;
    g_SleptSeconds += seconds;
    if (g_Sleeps == g_CreateAtSleep)
        std::fclose(std::fopen(g_CreateOnSleep.c_str(), "wb"));
}
}

TEST(File, RetryMakesFourMoreAttemptsTwoTenthsOfASecondApart)
{
    TempDirectory temp;
    g_Sleeps = 0;
    g_SleptSeconds = 0;
    // The sleep count starts at 1, so -1 is never reached and no file gets created.
    g_CreateAtSleep = -1;
    SetFileRetrySleepFunction(CountingSleep);
    ConsoleCapture log;
    File file;

    EXPECT_FALSE(file.Open(temp / "missing", kReadPermission, kFileFlagRetryOnOpenFail));
    // Four sleeps lie between five attempts, and 4 * 0.2 s makes the 0.8 s checked next. The
    // failure is logged once, not once per attempt.
    EXPECT_EQ(4, g_Sleeps);
    EXPECT_NEAR(0.8, g_SleptSeconds, 1e-9);
    EXPECT_TRUE(log.LoggedOnly("Failed to open file at path: " + temp / "missing"));

    g_Sleeps = 0;
    EXPECT_FALSE(file.Open(temp / "missing", kReadPermission, kFileFlagRetryOnOpenFail | kFileFlagSilentReturnOnOpenFail));
    EXPECT_EQ(4, g_Sleeps);
    // Still the one message from the first open: the silent flag also holds when retries are used
    // up.
    EXPECT_EQ(1, log.MessageCount());
    SetFileRetrySleepFunction(nullptr);
}

TEST(File, RetryOpensAFileThatAppearsBetweenAttempts)
{
    TempDirectory temp;
    g_Sleeps = 0;
    g_SleptSeconds = 0;
    g_CreateOnSleep = temp / "late";
    // The file appears during the second sleep, so the third attempt succeeds and the remaining
    // two sleeps are never asked for.
    g_CreateAtSleep = 2;
    SetFileRetrySleepFunction(CountingSleep);
    ConsoleCapture log;
    File file;

    EXPECT_TRUE(file.Open(temp / "late", kReadPermission, kFileFlagRetryOnOpenFail));
    EXPECT_EQ(2, g_Sleeps);
    EXPECT_EQ(0, log.MessageCount());
    file.Close();
    SetFileRetrySleepFunction(nullptr);
}

TEST(File, ShortReadAtEndOfFileCountsAndAdvances)
{
    TempDirectory temp;
    EngineString content = Bytes(120);
    EngineString path = temp.WriteFile("f120", content);
    File file;
    ASSERT_TRUE(file.Open(path, kReadPermission));
    EXPECT_EQ(path, file.GetPath());

    char buffer[50];
    // Only 120 - 100 = 20 of the 50 requested bytes exist. The position moves by what was read, to
    // 120, not by what was asked for.
    EXPECT_EQ(20u, file.Read(100, buffer, 50));
    EXPECT_EQ(120, file.GetPosition());
    EXPECT_EQ(content.substr(100), EngineString(buffer, 20));

    // Reading on from the position, then jumping back.
    EXPECT_EQ(0u, file.Read(120, buffer, 10));
    EXPECT_EQ(10u, file.Read(5, buffer, 10));
    EXPECT_EQ(content.substr(5, 10), EngineString(buffer, 10));
    EXPECT_EQ(15, file.GetPosition());
    file.Close();
    EXPECT_EQ("", file.GetPath());
}

TEST(File, FailedSeekMarksThePositionUnknown)
{
    TempDirectory temp;
    EngineString content = Bytes(64);
    File file;
    ASSERT_TRUE(file.Open(temp.WriteFile("f", content), kReadPermission));
    char buffer[8];
    // No stream can seek to a negative offset. The position becomes -1 rather than keeping its old
    // value, which might no longer match the stream.
    EXPECT_EQ(0u, file.Read(-8, buffer, 8));
    EXPECT_EQ(-1, file.GetPosition());
    EXPECT_FALSE(file.Write(-8, buffer, 8));
    EXPECT_EQ(-1, file.GetPosition());
    // The next access seeks again.
    EXPECT_EQ(8u, file.Read(0, buffer, 8));
    EXPECT_EQ(content.substr(0, 8), EngineString(buffer, 8));
    file.Close();
}

TEST(File, WriteToAReadOnlyStreamFails)
{
    TempDirectory temp;
    File file;
    ASSERT_TRUE(file.Open(temp.WriteFile("f", Bytes(16)), kReadPermission));
    EXPECT_FALSE(file.Write(0, "abcd", 4));
    // A failed write leaves the position unknown just as a failed seek does, although the offset 0
    // was valid.
    EXPECT_EQ(-1, file.GetPosition());
    file.Close();
    EngineString back;
    ASSERT_TRUE(ReadFileToString(back, temp / "f"));
    EXPECT_EQ(Bytes(16), back);
}

TEST(File, AccessWithoutAStreamLogsNotOpenedAndChangesNothing)
{
    ConsoleCapture log;
    File file;
    // Filled with non-zero values so that a read which touched the buffer could be noticed.
    char buffer[4] = {1, 2, 3, 4};
    EXPECT_EQ(0u, file.Read(0, buffer, 4));
    EXPECT_TRUE(log.LoggedOnly("Reading failed because the file was not opened"));
    EXPECT_EQ(1, log.CountMessage("Reading failed because the file was not opened", 390));
    log.clear();
    EXPECT_FALSE(file.Write(0, buffer, 4));
    EXPECT_TRUE(log.LoggedOnly("Writing failed because the file was not opened"));
    EXPECT_EQ(1, log.CountMessage("Writing failed because the file was not opened", 464));
    log.clear();
    EXPECT_FALSE(file.Append(buffer, 4));
    EXPECT_TRUE(log.LoggedOnly("Writing failed because the file was not opened"));
    // Write and Append log the same words; only the line number, 464 against 422, tells which of
    // them refused.
    EXPECT_EQ(1, log.CountMessage("Writing failed because the file was not opened", 422));
    EXPECT_EQ(0, file.GetPosition());
    EXPECT_EQ(1, buffer[0]);
}

TEST(File, PositionedWritesAndAppendsLandWhereAsked)
{
    TempDirectory temp;
    EngineString path = temp / "rw";
    File file;
    ASSERT_TRUE(file.Open(path, kWritePermission));
    EXPECT_TRUE(file.Write(0, "0123456789", 10));
    EXPECT_EQ(10, file.GetPosition());
    // Overwrites "23" in place and leaves the position at 2 + 2 = 4. The append that follows goes
    // to that position, not to the end of the file, so the text becomes "01abXY6789".
    EXPECT_TRUE(file.Write(2, "ab", 2));
    EXPECT_EQ(4, file.GetPosition());
    EXPECT_TRUE(file.Append("XY", 2));
    EXPECT_EQ(6, file.GetPosition());
    // An empty write (an empty buffer may have no storage) succeeds and moves nothing.
    EXPECT_TRUE(file.Append(nullptr, 0));
    EXPECT_TRUE(file.Write(6, nullptr, 0));
    EXPECT_EQ(6, file.GetPosition());
    file.Close();

    EngineString text;
    ASSERT_TRUE(ReadFileToString(text, path));
    EXPECT_EQ("01abXY6789", text);

    ASSERT_TRUE(file.Open(path, kAppendPermission));
    // Opening for append starts at the end of the existing 10 bytes.
    EXPECT_EQ(10, file.GetPosition());
    EXPECT_TRUE(file.Append("!", 1));
    EXPECT_EQ(11, file.GetPosition());
    file.Close();

    // Opening for reading and writing keeps the content and starts at 0, unlike append.
    ASSERT_TRUE(file.Open(path, kReadWritePermission));
    EXPECT_EQ(0, file.GetPosition());
    EXPECT_TRUE(file.Write(9, "?", 1));
    char tail[2];
    // Starts exactly where the write ended, so it covers the turn from writing to reading without
    // a change of position. One byte is left of the two requested.
    EXPECT_EQ(1u, file.Read(10, tail, 2));
    EXPECT_EQ('!', tail[0]);
    file.Close();
    ASSERT_TRUE(ReadFileToString(text, path));
    EXPECT_EQ("01abXY678?!", text);
}

TEST(File, PositionsBeyondFourGigabytesWork)
{
    TempDirectory temp;
    EngineString path = temp / "sparse";
    // 5368709120 does not fit in 32 bits; cut down to them it would become 1073741824, and the
    // length and position checks would fail.
    const int64_t offset = 5ll * 1024 * 1024 * 1024;
    File file;
    ASSERT_TRUE(file.Open(path, kWritePermission));
    ASSERT_TRUE(file.Write(offset, "far away", 8));
    EXPECT_EQ(offset + 8, file.GetPosition());
    file.Close();

    EXPECT_EQ(offset + 8, GetFileLength(path));
    ASSERT_TRUE(file.Open(path, kReadPermission));
    char buffer[16] = {};
    // Asks for 16 bytes where only 8 remain, so the short-read rule is checked at a large offset
    // too.
    EXPECT_EQ(8u, file.Read(offset, buffer, 16));
    EXPECT_EQ("far away", EngineString(buffer, 8));
    EXPECT_EQ(offset + 8, file.GetPosition());
    // The hole reads as zeros.
    EXPECT_EQ(4u, file.Read(offset - 4, buffer, 4));
    EXPECT_EQ(EngineString(4, '\0'), EngineString(buffer, 4));
    file.Close();

    ASSERT_TRUE(file.Open(path, kAppendPermission));
    EXPECT_EQ(offset + 8, file.GetPosition());
    file.Close();
}

TEST(File, WholeFileOperations)
{
    TempDirectory temp;
    EngineString content = Bytes(3000);
    EngineString path = temp / "whole";
    ASSERT_TRUE(WriteBytesToFile(content.data(), content.size(), path));
    EXPECT_EQ(3000, GetFileLength(path));

    // Starts with other text to show that a read replaces the string instead of adding to it.
    EngineString text = "stale";
    ASSERT_TRUE(ReadFileToString(text, path));
    EXPECT_EQ(content, text);

    EngineString prefix(100, '\0');
    EXPECT_TRUE(ReadFileBytes(path, prefix.data(), 100));
    EXPECT_EQ(content.substr(0, 100), prefix);
    // One byte more than the file holds: ReadFileBytes needs the full count and fails otherwise,
    // unlike File::Read, which returns a short count.
    EngineString tooMuch(3001, '\0');
    EXPECT_FALSE(ReadFileBytes(path, tooMuch.data(), 3001));

    EngineString empty = temp.WriteFile("empty", "");
    EXPECT_TRUE(ReadFileToString(text, empty));
    EXPECT_EQ("", text);
    EXPECT_EQ(0, GetFileLength(empty));
}

TEST(File, WholeFileOperationsOnMissingFiles)
{
    TempDirectory temp;
    ConsoleCapture log;
    // A failed read must leave the caller's string as it was.
    EngineString text = "kept";
    EXPECT_FALSE(ReadFileToString(text, temp / "missing"));
    EXPECT_EQ("kept", text);
    char buffer[4];
    EXPECT_FALSE(ReadFileBytes(temp / "missing", buffer, 4));
    EXPECT_EQ(0, GetFileLength(temp / "missing"));
    // None of the three read-side calls logs a missing file, whereas the failed write below does.
    EXPECT_EQ(0, log.MessageCount());

    EngineString target = temp / "no/such/folder/file";
    EXPECT_FALSE(WriteBytesToFile("x", 1, target));
    EXPECT_TRUE(log.LoggedOnly("Failed to open file at path: " + target));
}

TEST(File, RelativePathsResolveAgainstTheBaseDirectory)
{
    TempDirectory temp;
    SetBaseDirectory(temp.Path());
    EXPECT_TRUE(WriteBytesToFile("abc", 3, "rel.bin"));
    EXPECT_TRUE(IsFileCreated("rel.bin"));
    EXPECT_EQ(3, GetFileLength("rel.bin"));
    EXPECT_TRUE(MoveFileOrDirectory("rel.bin", "moved.bin"));
    // The first move took rel.bin away, so there is no source left to move.
    EXPECT_FALSE(MoveFileOrDirectory("rel.bin", "again.bin"));
    // Cleared before the last checks, which use full paths to prove that the files really landed
    // in the temporary folder.
    ClearBaseDirectory();
    EXPECT_TRUE(IsFileCreated(temp / "moved.bin"));
    EXPECT_FALSE(IsFileCreated(temp / "rel.bin"));
}

TEST(File, FileAndDirectoryQueries)
{
    TempDirectory temp;
    EngineString file = temp.WriteFile("file", "1");
    EXPECT_TRUE(IsFileCreated(file));
    EXPECT_FALSE(IsDirectoryCreated(file));
    EXPECT_TRUE(IsDirectoryCreated(temp.Path()));
    EXPECT_FALSE(IsFileCreated(temp.Path()));
    EXPECT_FALSE(IsFileCreated(temp / "none"));
    EXPECT_FALSE(IsDirectoryCreated(temp / "none"));

    // The result tells whether a directory is there afterwards: false where a file has the name,
    // true for a new or existing directory, false when the parent is missing.
    EXPECT_FALSE(CreateDirectory(file));
    EXPECT_TRUE(CreateDirectory(temp / "dir"));
    EXPECT_TRUE(CreateDirectory(temp / "dir"));
    EXPECT_TRUE(IsDirectoryCreated(temp / "dir"));
    EXPECT_FALSE(CreateDirectory(temp / "a/b"));
    // umask can only be read by setting it, so it is set to 0 and put straight back. With a mask
    // of 022 the expected mode is 0755, with 077 it is 0700.
    mode_t mask = umask(0);
    umask(mask);
    struct stat info;
    ASSERT_EQ(0, stat((temp / "dir").c_str(), &info));
    EXPECT_EQ(0755u & ~mask, info.st_mode & 0777u);
}

TEST(File, DeleteRemovesTreesWithoutFollowingLinks)
{
    TempDirectory temp;
    TempDirectory outside;
    EngineString kept = outside.WriteFile("kept", "keep me");
    ASSERT_TRUE(CreateDirectory(temp / "tree"));
    ASSERT_TRUE(CreateDirectory(temp / "tree/sub"));
    temp.WriteFile("tree/a", "a");
    temp.WriteFile("tree/sub/.hidden", "b");
    // The link points to a folder outside the tree. Deleting the tree must remove the link itself
    // and leave the file behind it alone.
    ASSERT_EQ(0, symlink(outside.Path().c_str(), (temp / "tree/link").c_str()));

    EXPECT_TRUE(DeleteFileOrDirectory(temp / "tree"));
    EXPECT_FALSE(IsDirectoryCreated(temp / "tree"));
    EXPECT_TRUE(IsFileCreated(kept));

    EngineString file = temp.WriteFile("single", "x");
    EXPECT_TRUE(DeleteFileOrDirectory(file));
    EXPECT_FALSE(IsFileCreated(file));
    EXPECT_FALSE(DeleteFileOrDirectory(temp / "none"));
}

TEST(File, IgnoredFileNames)
{
    struct Case
    {
        const char* name;
        bool ignored;
    };
    // Ignored are the empty name, names with a leading dot, "CVS" in any letter case, and endings
    // "~" and ".tmp", the latter also in any case. Near misses such as "tmp", "cvsx" and
    // "file.tmpx" must stay visible.
    const Case cases[] = {
        {"", true},         {".svn", true},   {"CVS", true},     {"cvs", true},   {"Cvs", true},
        {"backup~", true},  {"data.TMP", true}, {".tmp", true},  {"x.tmp", true}, {"tmp", false},
        {"a.tm", false},    {"cvsx", false},  {"file.tmpx", false}, {"mainData", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ignored, IsIgnoredFileName(c.name, std::strlen(c.name))) << c.name;
    // Only the given length counts.
    EXPECT_TRUE(IsIgnoredFileName("CVS.txt", 3));
}

TEST(File, DirectoryEntriesSkipIgnoredNames)
{
    TempDirectory temp;
    for (const char* name : {"b", "a", ".git", "CVS", "old~", "x.Tmp", "keep.tmpl"})
        temp.WriteFile(name, "");
    // The folder itself is listed but "sub/deep" is not, as the listing covers one level only.
    ASSERT_TRUE(CreateDirectory(temp / "sub"));
    temp.WriteFile("sub/deep", "");

    std::set<EngineString> entries;
    // Results are added to the set, so what the caller already had in it stays.
    entries.insert("already there");
    ASSERT_TRUE(GetDirectoryEntries(temp.Path(), entries));
    std::set<EngineString> expected = {"already there", temp / "a", temp / "b", temp / "keep.tmpl", temp / "sub"};
    EXPECT_EQ(expected, entries);

    std::set<EngineString> none;
    EXPECT_FALSE(GetDirectoryEntries(temp / "missing", none));
    EXPECT_TRUE(none.empty());
}

TEST(File, FilesLockedByOthersAreInUse)
{
    TempDirectory temp;
    ASSERT_TRUE(CreateDirectory(temp / "cache"));
    ASSERT_TRUE(CreateDirectory(temp / "cache/inner"));
    EngineString lockFile = temp.WriteFile("cache/inner/__lock", "");
    temp.WriteFile("cache/data", "d");

    EXPECT_FALSE(IsFileInUse(lockFile));
    EXPECT_FALSE(IsFileInUse(temp / "cache"));
    EXPECT_FALSE(IsFileInUse(temp / "missing"));

    int fd = open(lockFile.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // A flock lock belongs to the open file description, so a probe that opens the file anew meets
    // a conflict even within the same process.
    ASSERT_EQ(0, flock(fd, LOCK_EX));
    EXPECT_TRUE(IsFileInUse(lockFile));
    // One locked file two levels down is enough to make the whole folder count as in use.
    EXPECT_TRUE(IsFileInUse(temp / "cache"));
    // The probe released its own lock: once ours goes, nothing holds the file.
    flock(fd, LOCK_UN);
    EXPECT_FALSE(IsFileInUse(temp / "cache"));
    // With LOCK_NB this fails at once, instead of waiting, if the probe had left a lock behind.
    ASSERT_EQ(0, flock(fd, LOCK_EX | LOCK_NB));
    close(fd);
}

TEST(File, UnreadableFilesCountAsInUse)
{
    TempDirectory temp;
    // Other users need to be able to enter the folder, so that only the mode of the file itself
    // stands in the way.
    ASSERT_EQ(0, chmod(temp.Path().c_str(), 0755));
    EngineString path = temp.WriteFile("secret", "s");
    ASSERT_EQ(0, chmod(path.c_str(), 0));
    const OrdinaryUser user;
    // Mode 0 does not stop root from reading, so without an ordinary user the test could show
    // nothing and ends here.
    if (!user)
        return;
    ConsoleCapture log;
    EXPECT_TRUE(IsFileInUse(path));
    EXPECT_TRUE(log.LoggedOnly("Failed to open file at path: " + path));
}

TEST(File, ExcludedFromBackupSetsOneByteOfValueOne)
{
    TempDirectory temp;
    EngineString path = temp.WriteFile("prefs", "p");
    // Tries a harmless attribute first, because some file systems refuse user attributes and the
    // check below would then fail for a reason unrelated to the code.
    const char probe = 0;
    if (setxattr(path.c_str(), "user.quarn.probe", &probe, 1, 0) != 0)
        GTEST_SKIP() << "the temporary folder keeps no user attributes";
    SetExcludedFromBackup(path);
    // Larger than the expected value, so getxattr can return a length other than 1 if more was
    // stored. The byte is the number 1, not the character '1'.
    unsigned char value[4] = {};
    EXPECT_EQ(1, getxattr(path.c_str(), "user.com.apple.MobileBackup", value, sizeof(value)));
    EXPECT_EQ(1, value[0]);
    // A missing path is not reported.
    SetExcludedFromBackup(temp / "missing");
}
