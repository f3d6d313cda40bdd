/*
 * Checks how host files are read and set aside, against real files, links, pipes and folders made
 * in a temporary folder. The fixture makes a new folder for each test and removes it afterwards,
 * so the numbered names start from nothing each time. One test reads paths of different kinds
 * under a size limit, the other moves and copies one file repeatedly and follows the numbers given
 * to the results.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/HostRegularFile.h"

namespace
{
class HostRegularFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/quarn_regular_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
    }
    void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + m_Folder + "'").c_str()), 0); }

    std::string Path(const std::string& name) const { return m_Folder + "/" + name; }

    void Write(const std::string& name, const std::string& text) const
    {
        FILE* f = std::fopen(Path(name).c_str(), "wb");
        // A failed assertion returns from this helper only; the calling test goes on.
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    std::string Read(const std::string& path) const
    {
        std::string text;
        EXPECT_EQ(ReadHostRegularFile(path, 1 << 20, &text), HostFileRead::kRead) << path;
        return text;
    }

    std::string m_Folder;
};
}

TEST_F(HostRegularFileTest, OnlyRegularFilesAreReadAndNothingBlocks)
{
    Write("file", "0123456789");
    Write("empty", "");
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", Path("zero").c_str()), 0);
    ASSERT_EQ(symlink(Path("file").c_str(), Path("link").c_str()), 0);
    ASSERT_EQ(symlink(Path("gone").c_str(), Path("dangling").c_str()), 0);
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
    struct Case
    {
        std::string name;
        size_t limit;
        HostFileRead read;
        std::string bytes;  // what was read, or the kind that was refused
    };
    // The limit is inclusive: the 10 bytes of "file" pass at 10 and are refused at 9, and an empty
    // file passes at 0. Links are followed, so "zero" is judged as the device it leads to, while a
    // dangling link, or a path below a plain file, counts as missing.
    const Case cases[] = {
        {"file", 10, HostFileRead::kRead, "0123456789"},
        {"file", 9, HostFileRead::kTooLarge, ""},
        {"empty", 0, HostFileRead::kRead, ""},
        {"link", 100, HostFileRead::kRead, "0123456789"},
        {"pipe", 100, HostFileRead::kNotRegular, "a named pipe"},
        {"zero", 100, HostFileRead::kNotRegular, "a device"},
        {"folder", 100, HostFileRead::kNotRegular, "a folder"},
        {"missing", 100, HostFileRead::kMissing, ""},
        {"dangling", 100, HostFileRead::kMissing, ""},
        {"file/below", 100, HostFileRead::kMissing, ""},
    };
    alarm(20);  // a blocking open ends the test instead of hanging it
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The old text shows that a refused read empties the output instead of leaving it alone.
        std::string out = "stale", kind;
        EXPECT_EQ(ReadHostRegularFile(Path(c.name), c.limit, &out, &kind), c.read);
        if (c.read == HostFileRead::kNotRegular)
        {
            EXPECT_EQ(kind, c.bytes);
            EXPECT_EQ(out, "");
            EXPECT_EQ(DescribeHostFileKind(Path(c.name)), c.bytes);
        }
        else
            EXPECT_EQ(out, c.bytes);
    }
    // Cancels the pending alarm, which would otherwise kill a later test in this process.
    alarm(0);
}

TEST_F(HostRegularFileTest, CopiesKeptAsideAreNumberedAndNeverReplaced)
{
    const std::string store = Path("store");
    for (const char* text : {"first", "second", "third"})
    {
        Write("store", text);
        const std::string aside = MoveHostFileAside(store, ".damaged");
        EXPECT_EQ(access(store.c_str(), F_OK), -1);
        EXPECT_EQ(Read(aside), text);
    }
    EXPECT_EQ(Read(store + ".damaged"), "first");
    EXPECT_EQ(Read(store + ".damaged.1"), "second");
    EXPECT_EQ(Read(store + ".damaged.2"), "third");

    // A pipe moves aside like a file, unopened.
    ASSERT_EQ(mkfifo(store.c_str(), 0644), 0);
    EXPECT_EQ(MoveHostFileAside(store, ".damaged"), store + ".damaged.3");
    struct stat st;
    // lstat looks at the entry without opening it; opening a pipe that has no writer would block.
    ASSERT_EQ(lstat((store + ".damaged.3").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // Nothing to move: no name, and no copy made.
    EXPECT_EQ(MoveHostFileAside(store, ".damaged"), "");
    EXPECT_EQ(access((store + ".damaged.4").c_str(), F_OK), -1);

    // Copies: the same numbering, their own suffix, the original left in place.
    Write("store", "original");
    // The copy holds the text passed in, not what the file holds: "one" is kept while the store
    // still reads "original".
    EXPECT_EQ(CopyHostFileAside(store, ".version1", "one"), store + ".version1");
    EXPECT_EQ(CopyHostFileAside(store, ".version1", "two"), store + ".version1.1");
    EXPECT_EQ(Read(store + ".version1"), "one");
    EXPECT_EQ(Read(store + ".version1.1"), "two");
    EXPECT_EQ(Read(store), "original");
    // A link standing on a free name is not written through.
    ASSERT_EQ(symlink(Path("target").c_str(), (store + ".version1.2").c_str()), 0);
    // The dangling link occupies number 2, so the copy goes to 3, and the link's target must not
    // come into being.
    EXPECT_EQ(CopyHostFileAside(store, ".version1", "three"), store + ".version1.3");
    EXPECT_EQ(access(Path("target").c_str(), F_OK), -1);
}
