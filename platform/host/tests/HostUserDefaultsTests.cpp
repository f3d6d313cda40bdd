#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <sys/stat.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/host/HostUserDefaults.h"

namespace
{
class HostUserDefaultsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quarn_defaults_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        m_Path = m_Folder + "/Library/Preferences/quarn.defaults";
    }
    void TearDown() override
    {
        HostUserDefaults::SetBeforeRenameHook(nullptr);
        const std::string command = "rm -rf '" + m_Folder + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // The names in the store's folder.
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        DIR* dir = opendir((m_Folder + "/Library/Preferences").c_str());
        if (dir == nullptr)
            return names;
        while (dirent* e = readdir(dir))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(dir);
        return names;
    }

    std::string m_Folder;
    std::string m_Path;
};

int64_t IntegerOf(const HostUserDefaults& store, const std::string& key)
{
    HostUserDefaults::Value v;
    EXPECT_TRUE(store.Get(key, &v));
    EXPECT_EQ(v.kind, HostUserDefaults::Value::kNumber);
    return v.integer;
}
}

TEST_F(HostUserDefaultsTest, ValuesOfEveryKindSurviveSynchronizeAndReload)
{
    {
        HostUserDefaults store(m_Path);
        store.SetInteger("int", -7);
        store.SetFloat("float", 0.25f);
        store.SetDouble("double", 1.0 / 3.0);
        EXPECT_TRUE(store.SetString("text", std::string("a\nb c\0d \xc3\xa9", 10)));
        store.SetData("data", std::string("\x00\xff\n", 3));
        store.SetInteger("gone", 1);
        store.Remove("gone");
        EXPECT_TRUE(store.SetString(std::string("key with\nbreak", 14), "v"));
        ASSERT_TRUE(store.Synchronize());
    }
    HostUserDefaults store(m_Path);
    HostUserDefaults::Value v;
    EXPECT_EQ(IntegerOf(store, "int"), -7);
    ASSERT_TRUE(store.Get("float", &v));
    EXPECT_EQ(v.typeCode, 'f');
    EXPECT_EQ(v.real, 0.25);
    ASSERT_TRUE(store.Get("double", &v));
    EXPECT_EQ(v.typeCode, 'd');
    EXPECT_EQ(v.real, 1.0 / 3.0);
    ASSERT_TRUE(store.Get("text", &v));
    EXPECT_EQ(v.kind, HostUserDefaults::Value::kString);
    EXPECT_EQ(v.bytes, std::string("a\nb c\0d \xc3\xa9", 10));
    ASSERT_TRUE(store.Get("data", &v));
    EXPECT_EQ(v.kind, HostUserDefaults::Value::kData);
    EXPECT_EQ(v.bytes, std::string("\x00\xff\n", 3));
    EXPECT_FALSE(store.Get("gone", nullptr));
    EXPECT_TRUE(store.Get(std::string("key with\nbreak", 14), nullptr));
    // No temporary file remains: it was renamed over the store file.
    std::vector<std::string> entries = FolderEntries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"quarn.defaults", "quarn.defaults.lock"}));
}

TEST_F(HostUserDefaultsTest, InvalidUTF8TextIsRefusedAndLeavesTheEntry)
{
    HostUserDefaults store(m_Path);
    store.SetInteger("k", 5);
    const char* invalid[] = {"\xff", "\xc3", "\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "ok\xe2\x82"};
    for (const char* text : invalid)
    {
        EXPECT_FALSE(store.SetString("k", text)) << text;
        EXPECT_EQ(IntegerOf(store, "k"), 5);
    }
    EXPECT_TRUE(store.SetString("k", "\xf0\x9f\x98\x80"));
}

TEST_F(HostUserDefaultsTest, ValueSynchronizedByAnotherProcessIsReadAfterSynchronize)
{
    HostUserDefaults mine(m_Path);
    mine.SetInteger("mine", 1);
    ASSERT_TRUE(mine.Synchronize());

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        HostUserDefaults theirs(m_Path);
        const bool sawMine = theirs.Get("mine", nullptr);
        theirs.SetString("theirs", "hello");
        theirs.Remove("mine");
        _exit(sawMine && theirs.Synchronize() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    // Until it synchronizes, this process keeps its own view; then it sees the other's changes,
    // while its own unsynchronized change survives the merge.
    EXPECT_FALSE(mine.Get("theirs", nullptr));
    mine.SetInteger("pending", 3);
    ASSERT_TRUE(mine.Synchronize());
    HostUserDefaults::Value v;
    ASSERT_TRUE(mine.Get("theirs", &v));
    EXPECT_EQ(v.bytes, "hello");
    EXPECT_FALSE(mine.Get("mine", nullptr));
    EXPECT_EQ(IntegerOf(mine, "pending"), 3);
}

namespace
{
int g_ReadyPipe = -1;

void SignalAndHang(const std::string&)
{
    const char c = 'x';
    (void)!write(g_ReadyPipe, &c, 1);
    for (;;)
        pause();
}
}

TEST_F(HostUserDefaultsTest, ProcessKilledDuringSynchronizeLeavesThePreviousFileIntact)
{
    {
        HostUserDefaults store(m_Path);
        store.SetInteger("score", 100);
        ASSERT_TRUE(store.Synchronize());
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        close(fds[0]);
        g_ReadyPipe = fds[1];
        HostUserDefaults::SetBeforeRenameHook(&SignalAndHang);
        HostUserDefaults store(m_Path);
        store.SetInteger("score", 200);
        store.SetString("big", std::string(1 << 20, 'z'));
        store.Synchronize();
        _exit(3);
    }
    close(fds[1]);
    char c = 0;
    ASSERT_EQ(read(fds[0], &c, 1), 1);  // the new file is written and not yet renamed
    close(fds[0]);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    const auto isTemporary = [](const std::string& name) { return name.find(".tmp") != std::string::npos; };
    std::vector<std::string> before = FolderEntries();
    ASSERT_EQ(std::count_if(before.begin(), before.end(), isTemporary), 1);
    HostUserDefaults store(m_Path);
    EXPECT_EQ(IntegerOf(store, "score"), 100);
    EXPECT_FALSE(store.Get("big", nullptr));
    // Reading the store removed the temporary file the killed process left behind.
    std::vector<std::string> after = FolderEntries();
    EXPECT_EQ(std::count_if(after.begin(), after.end(), isTemporary), 0);
    store.SetInteger("score", 300);
    ASSERT_TRUE(store.Synchronize());
    EXPECT_EQ(IntegerOf(HostUserDefaults(m_Path), "score"), 300);
}

TEST_F(HostUserDefaultsTest, DamagedFileIsKeptAsideWithOneLineAndTheStoreStartsEmpty)
{
    // A real store that lost its final byte: the best score must not vanish without a trace.
    {
        HostUserDefaults store(m_Path);
        store.SetInteger("best", 4096);
        ASSERT_TRUE(store.Synchronize());
    }
    std::string whole;
    {
        FILE* f = std::fopen(m_Path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buffer[256];
        whole.assign(buffer, std::fread(buffer, 1, sizeof(buffer), f));
        std::fclose(f);
    }
    const std::string truncated = whole.substr(0, whole.size() - 1);
    const std::string damaged[] = {
        truncated,
        "",
        "garbage",
        "QuarnDefaults 1\nni 1 2\nk",              // truncated value
        "QuarnDefaults 1\nni 1 99999999999999999999999\nk1\n",  // length overflow
        "QuarnDefaults 1\nnz 1 1\nk1\n",          // unknown type code
        "QuarnDefaults 1\nni 1 2\nkx1\n",          // not a number
        "QuarnDefaults 1\ns- 1 1\nk\xff\n",        // text that is not UTF-8
    };
    // Each damage is kept under a name of its own: ".damaged", then ".damaged.1", ".damaged.2", ...
    int number = 0;
    for (const std::string& text : damaged)
    {
        const std::string aside = m_Path + ".damaged" + (number == 0 ? std::string() : "." + std::to_string(number));
        ++number;
        FILE* f = std::fopen(m_Path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        testing::internal::CaptureStderr();
        HostUserDefaults store(m_Path);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log, "HostUserDefaults: " + m_Path + " is damaged; kept as " + aside + ", starting with no entries\n");
        EXPECT_FALSE(store.Get("best", nullptr)) << text;
        EXPECT_FALSE(store.Get("k", nullptr)) << text;

        // The damaged bytes are kept as they were; the store itself starts afresh.
        FILE* kept = std::fopen(aside.c_str(), "rb");
        ASSERT_NE(kept, nullptr) << text;
        char buffer[256];
        const std::string keptText(buffer, std::fread(buffer, 1, sizeof(buffer), kept));
        std::fclose(kept);
        EXPECT_EQ(keptText, text);
        EXPECT_NE(access(m_Path.c_str(), F_OK), 0);
        store.SetInteger("fresh", 1);
        ASSERT_TRUE(store.Synchronize());
        EXPECT_EQ(IntegerOf(HostUserDefaults(m_Path), "fresh"), 1);
    }

    // A missing file is no damage: nothing is logged.
    ASSERT_EQ(unlink(m_Path.c_str()), 0);
    testing::internal::CaptureStderr();
    HostUserDefaults fresh(m_Path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(HostUserDefaultsTest, FileDamagedBehindTheStoresBackIsKeptAsideOnSynchronize)
{
    HostUserDefaults store(m_Path);
    store.SetInteger("a", 1);
    ASSERT_TRUE(store.Synchronize());
    FILE* f = std::fopen(m_Path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("QuarnDefaults 1\nni 1 1\na", f);
    std::fclose(f);

    store.SetInteger("b", 2);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(store.Synchronize());
    EXPECT_NE(testing::internal::GetCapturedStderr().find(" is damaged; kept as "), std::string::npos);
    EXPECT_EQ(access((m_Path + ".damaged").c_str(), F_OK), 0);
    // Only this store's own unsynchronized change survives into the fresh file.
    HostUserDefaults reread(m_Path);
    EXPECT_EQ(IntegerOf(reread, "b"), 2);
    EXPECT_FALSE(reread.Get("a", nullptr));
}

TEST_F(HostUserDefaultsTest, ConcurrentSynchronizesOfTwoProcessesKeepBothChanges)
{
    HostUserDefaults(m_Path).Synchronize();
    std::vector<pid_t> children;
    for (int c = 0; c < 2; ++c)
    {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            HostUserDefaults store(m_Path);
            bool ok = true;
            for (int i = 0; i < 50; ++i)
            {
                store.SetInteger("p" + std::to_string(c) + "_" + std::to_string(i), i);
                ok = store.Synchronize() && ok;
            }
            _exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children)
    {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    HostUserDefaults store(m_Path);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(IntegerOf(store, "p" + std::to_string(c) + "_" + std::to_string(i)), i);
}

TEST_F(HostUserDefaultsTest, StandardStoreLivesInThePreferencesFolder)
{
    HostUserDefaults::SetPreferencesFolder(m_Folder + "/Library/Preferences");
    HostUserDefaults& standard = HostUserDefaults::Standard();
    EXPECT_EQ(standard.GetFilePath(), m_Path);
    standard.SetInteger("a", 1);
    ASSERT_TRUE(standard.Synchronize());
    EXPECT_EQ(IntegerOf(HostUserDefaults(m_Path), "a"), 1);
}

namespace
{
std::string ReadText(const std::string& path)
{
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        text.append(buffer, n);
    std::fclose(f);
    return text;
}

void WriteText(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}
}

TEST_F(HostUserDefaultsTest, AStoreCutOnAnEntryBoundaryOrChangedInOneByteIsDamaged)
{
    {
        HostUserDefaults store(m_Path);
        store.SetInteger("a", 1);
        store.SetInteger("best", 4096);
        store.SetString("name", "tiles");
        ASSERT_TRUE(store.Synchronize());
    }
    const std::string whole = ReadText(m_Path);
    ASSERT_EQ(whole.compare(0, 16, "QuarnDefaults 2\n"), 0);
    // The entries end where the closing line starts; each entry ends with a line break before the
    // next entry's header ("n" or "s" at the start of a line).
    const size_t closing = whole.rfind("end 3 ");
    ASSERT_NE(closing, std::string::npos);
    const size_t afterFirst = whole.find("\nni 4 ", 16) + 1;  // the entry "best" follows "a"
    ASSERT_GT(afterFirst, 16u);
    const std::string changed = [&] {
        std::string text = whole;
        text[whole.find("4096")] = '5';
        return text;
    }();
    const std::string damaged[] = {
        whole.substr(0, closing),     // cut after the last entry: every entry parses
        whole.substr(0, afterFirst),  // cut after the first entry
        whole.substr(0, afterFirst) + whole.substr(closing),  // entries gone, closing line kept
        changed,                      // one digit of a value
        whole + "ni 1 1\nz1\n",       // an entry after the closing line
    };
    int number = 0;
    for (const std::string& text : damaged)
    {
        const std::string aside = m_Path + ".damaged" + (number == 0 ? std::string() : "." + std::to_string(number));
        ++number;
        WriteText(m_Path, text);
        testing::internal::CaptureStderr();
        HostUserDefaults store(m_Path);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "HostUserDefaults: " + m_Path + " is damaged; kept as " + aside + ", starting with no entries\n")
            << text;
        EXPECT_FALSE(store.Get("a", nullptr)) << text;
        EXPECT_EQ(ReadText(aside), text);
    }

}

TEST_F(HostUserDefaultsTest, AFirstVersionStoreIsKeptAsideAndWrittenAnewWhenFirstRead)
{
    // The first version has no closing line, so a cut between two entries cannot be told: the
    // entries are taken as they are, the file is kept as it was, and the store is rewritten in the
    // second version at once (no Synchronize needed), so that the next cut is told.
    const std::string whole = "QuarnDefaults 1\nni 4 4\nbest4096\ns- 4 5\nnametiles\n";
    const std::string cut = "QuarnDefaults 1\nni 4 4\nbest4096\n";  // the same cut after its first entry
    ASSERT_EQ(std::system(("mkdir -p '" + m_Folder + "/Library/Preferences'").c_str()), 0);
    int number = 0;
    for (const std::string& text : {whole, cut})
    {
        SCOPED_TRACE(text);
        const std::string aside = m_Path + ".version1" + (number == 0 ? std::string() : "." + std::to_string(number));
        ++number;
        WriteText(m_Path, text);
        testing::internal::CaptureStderr();
        HostUserDefaults old(m_Path);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "HostUserDefaults: " + m_Path + " is of the first version, which cannot tell a file cut between two entries; kept as " +
                      aside + " and written anew\n");
        EXPECT_EQ(IntegerOf(old, "best"), 4096);
        EXPECT_EQ(old.Get("name", nullptr), text == whole);
        EXPECT_EQ(ReadText(aside), text);
        EXPECT_EQ(ReadText(m_Path).compare(0, 16, "QuarnDefaults 2\n"), 0);

        // Read again: whole, of the second version, and nothing more is said or kept.
        testing::internal::CaptureStderr();
        HostUserDefaults reread(m_Path);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(IntegerOf(reread, "best"), 4096);
        reread.SetInteger("a", 2);
        ASSERT_TRUE(reread.Synchronize());
        EXPECT_EQ(IntegerOf(HostUserDefaults(m_Path), "a"), 2);
    }
    EXPECT_NE(access((m_Path + ".version1.2").c_str(), F_OK), 0);
}

TEST_F(HostUserDefaultsTest, TwoDamagesInARowLeaveTwoCopies)
{
    // The second damaged store must not replace the first one's copy: each may hold the only trace
    // of a best score.
    {
        HostUserDefaults store(m_Path);
        store.SetInteger("best", 1);
        ASSERT_TRUE(store.Synchronize());
    }
    const std::string first = ReadText(m_Path);
    WriteText(m_Path, first.substr(0, first.size() - 2));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(HostUserDefaults(m_Path).Get("best", nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "HostUserDefaults: " + m_Path + " is damaged; kept as " + m_Path +
                                                          ".damaged, starting with no entries\n");
    {
        HostUserDefaults store(m_Path);
        store.SetInteger("best", 2);
        ASSERT_TRUE(store.Synchronize());
    }
    const std::string second = ReadText(m_Path);
    WriteText(m_Path, second.substr(0, second.size() - 2));
    testing::internal::CaptureStderr();
    HostUserDefaults store(m_Path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "HostUserDefaults: " + m_Path + " is damaged; kept as " + m_Path +
                                                          ".damaged.1, starting with no entries\n");
    EXPECT_EQ(ReadText(m_Path + ".damaged"), first.substr(0, first.size() - 2));
    EXPECT_EQ(ReadText(m_Path + ".damaged.1"), second.substr(0, second.size() - 2));
}

TEST_F(HostUserDefaultsTest, WhatIsNotARegularFileIsRefusedAtOnceAndKeptAside)
{
    // A named pipe with no writer would block open() for good, and a link to /dev/zero never ends
    // (4 MiB at a time, then abort on a failed allocation): each is refused unopened, moved aside,
    // and the store starts empty and writes a regular file. SIGALRM ends the test if anything blocks.
    ASSERT_EQ(std::system(("mkdir -p '" + m_Folder + "/Library/Preferences'").c_str()), 0);
    struct Case
    {
        const char* what;
        std::function<int(const std::string&)> make;
        bool (*isKept)(mode_t);
    };
    const Case cases[] = {
        {"a named pipe", [](const std::string& p) { return mkfifo(p.c_str(), 0644); }, [](mode_t m) { return S_ISFIFO(m) != 0; }},
        {"a device", [](const std::string& p) { return symlink("/dev/zero", p.c_str()); }, [](mode_t m) { return S_ISLNK(m) != 0; }},
        {"a folder", [](const std::string& p) { return mkdir(p.c_str(), 0755); }, [](mode_t m) { return S_ISDIR(m) != 0; }},
    };
    int number = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string aside = m_Path + ".damaged" + (number == 0 ? std::string() : "." + std::to_string(number));
        ++number;
        ASSERT_EQ(c.make(m_Path), 0);
        alarm(20);
        testing::internal::CaptureStderr();
        HostUserDefaults store(m_Path);
        const std::string log = testing::internal::GetCapturedStderr();
        alarm(0);
        EXPECT_EQ(log, "HostUserDefaults: " + m_Path + " is " + c.what + ", not a regular file; kept as " + aside +
                           ", starting with no entries\n");
        struct stat kept;
        ASSERT_EQ(lstat(aside.c_str(), &kept), 0);
        EXPECT_TRUE(c.isKept(kept.st_mode));
        store.SetInteger("best", 64);
        ASSERT_TRUE(store.Synchronize());
        EXPECT_EQ(IntegerOf(HostUserDefaults(m_Path), "best"), 64);
        ASSERT_EQ(unlink(m_Path.c_str()), 0);
    }

    // A link to a regular store reads as the store.
    {
        HostUserDefaults real(m_Folder + "/real.defaults");
        real.SetInteger("best", 77);
        ASSERT_TRUE(real.Synchronize());
    }
    ASSERT_EQ(symlink((m_Folder + "/real.defaults").c_str(), m_Path.c_str()), 0);
    testing::internal::CaptureStderr();
    HostUserDefaults linked(m_Path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(IntegerOf(linked, "best"), 77);
}

TEST_F(HostUserDefaultsTest, AStoreThatCannotBeWrittenKeepsItsValuesAndSaysWhy)
{
    // The preferences folder is a plain file, which even a privileged process cannot write into.
    ASSERT_EQ(std::system(("mkdir -p '" + m_Folder + "/Library' && touch '" + m_Folder + "/Library/Preferences'").c_str()), 0);
    HostUserDefaults store(m_Path);
    store.SetInteger("best", 512);
    EXPECT_TRUE(store.HasChangesSinceLastSynchronize());
    std::string error;
    EXPECT_FALSE(store.Synchronize(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(store.HasChangesSinceLastSynchronize());
    EXPECT_EQ(IntegerOf(store, "best"), 512);
    // Once the folder can be made the pending value is written.
    ASSERT_EQ(unlink((m_Folder + "/Library/Preferences").c_str()), 0);
    EXPECT_TRUE(store.Synchronize());
    EXPECT_EQ(IntegerOf(HostUserDefaults(m_Path), "best"), 512);
}

TEST_F(HostUserDefaultsTest, AHugeStoreIsKeptAsideUnreadAndTheStoreStartsEmpty)
{
    {
        HostUserDefaults store(m_Path);
        store.SetInteger("best", 4096);
        ASSERT_TRUE(store.Synchronize());
    }
    // A whole, valid store past the limit: one entry of 5 MiB.
    {
        HostUserDefaults store(m_Path);
        store.SetString("huge", std::string(5 << 20, 'h'));
        ASSERT_TRUE(store.Synchronize());
    }
    testing::internal::CaptureStderr();
    HostUserDefaults store(m_Path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "HostUserDefaults: " + m_Path + " is too large; kept as " + m_Path +
                                                          ".damaged, starting with no entries\n");
    EXPECT_FALSE(store.Get("best", nullptr));
    EXPECT_FALSE(store.Get("huge", nullptr));
    EXPECT_GT(ReadText(m_Path + ".damaged").size(), (size_t)(5 << 20));
}
