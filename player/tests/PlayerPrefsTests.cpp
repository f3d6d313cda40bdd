/*
 * Drives the static PlayerPrefs calls and the SetPrefBool and GetPrefBool helpers, and checks them
 * against the HostUserDefaults store beneath them. Values mostly go in and come back through
 * PlayerPrefs; a test drops to HostUserDefaults::Standard() when it needs a type code, a data
 * entry or the change flag. To see what reached the disk, a test opens a second HostUserDefaults
 * on the same path, because the standard store answers from memory until it is synced.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/PrefBool.h"
#include "foundation/tests/ConsoleCapture.h"
#include "platform/host/HostUserDefaults.h"
#include "player/PlayerPrefs.h"

TEST(PlayerPrefs, AtSignsAddressTheUnderscoreEntry)
{
    // The at sign is mapped on writes and on reads, so both spellings reach one entry and the
    // later write of 7 replaces 42.
    EXPECT_TRUE(PlayerPrefs::SetInt("best@score", 42));
    EXPECT_EQ(PlayerPrefs::GetInt("best_score", 0), 42);
    EXPECT_TRUE(PlayerPrefs::HasKey("best_score"));
    PlayerPrefs::SetInt("best_score", 7);
    EXPECT_EQ(PlayerPrefs::GetInt("best@score", 0), 7);
    EXPECT_EQ(PlayerPrefs::MakeStoreKey("@a@"), "_a_");
}

TEST(PlayerPrefs, GettersRefuseEntriesOfAnotherKind)
{
    PlayerPrefs::SetInt("i", 3);
    PlayerPrefs::SetFloat("f", 2.5f);
    PlayerPrefs::SetString("s", "12");
    // Each default differs from the stored value, so getting it back proves a refusal. There is no
    // conversion between kinds: 3 is not widened to a float, 2.5 is not cut to 2, and the text
    // "12" is not parsed as a number.
    EXPECT_EQ(PlayerPrefs::GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(PlayerPrefs::GetString("i", "def"), "def");
    EXPECT_EQ(PlayerPrefs::GetInt("f", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("f", -1.0f), 2.5f);
    EXPECT_EQ(PlayerPrefs::GetInt("s", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("s", -1.0f), -1.0f);
    EXPECT_EQ(PlayerPrefs::GetString("s", ""), "12");

    // Numbers other code stored: every integral type code reads as an integer, a double as a float.
    const char codes[] = "cCiIsSlLqQ";
    for (const char* c = codes; *c; ++c)
    {
        HostUserDefaults::Value v;
        v.typeCode = *c;
        v.integer = 9;
        // The same key is overwritten on every pass, so a failed store would leave the previous
        // code's entry to be tested; the assertion stops that.
        ASSERT_TRUE(HostUserDefaults::Standard().SetValue("n", v));
        EXPECT_EQ(PlayerPrefs::GetInt("n", 0), 9) << *c;
        EXPECT_EQ(PlayerPrefs::GetFloat("n", 0.5f), 0.5f) << *c;
    }
    // 0.75 has an exact form in both double and float, so narrowing loses nothing and the exact
    // comparison holds.
    HostUserDefaults::Standard().SetDouble("d", 0.75);
    EXPECT_EQ(PlayerPrefs::GetFloat("d", 0.0f), 0.75f);
    EXPECT_EQ(PlayerPrefs::GetInt("d", 4), 4);

    // An entry none of the getters take still counts as a key.
    HostUserDefaults::Standard().SetData("blob", "\x01\x02");
    EXPECT_TRUE(PlayerPrefs::HasKey("blob"));
    EXPECT_EQ(PlayerPrefs::GetInt("blob", 1), 1);
    EXPECT_EQ(PlayerPrefs::GetFloat("blob", 1.0f), 1.0f);
    EXPECT_EQ(PlayerPrefs::GetString("blob", "x"), "x");
}

TEST(PlayerPrefs, LaterWriteOfAnotherKindReplacesTheEntry)
{
    PlayerPrefs::SetString("k", "text");
    // A key holds one entry whatever its kind, so the string getter finds an integer here and
    // falls back to its default.
    PlayerPrefs::SetInt("k", 5);
    EXPECT_EQ(PlayerPrefs::GetString("k", "def"), "def");
    EXPECT_EQ(PlayerPrefs::GetInt("k", 0), 5);
}

TEST(PlayerPrefs, DeleteKeyOfAbsentKeyChangesNothing)
{
    // A second entry shows that deleting an absent key does not remove something else.
    PlayerPrefs::SetInt("kept", 1);
    PlayerPrefs::DeleteKey("absent");
    EXPECT_FALSE(PlayerPrefs::HasKey("absent"));
    EXPECT_EQ(PlayerPrefs::GetInt("absent", 11), 11);
    EXPECT_EQ(PlayerPrefs::GetFloat("absent", 1.5f), 1.5f);
    EXPECT_EQ(PlayerPrefs::GetString("absent", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetInt("kept", 0), 1);
    PlayerPrefs::DeleteKey("kept");
    EXPECT_FALSE(PlayerPrefs::HasKey("kept"));
}

TEST(PlayerPrefs, StringThatIsNotUTF8IsRefusedWithFalse)
{
    ASSERT_TRUE(PlayerPrefs::SetString("name", "old"));
    // The byte 0xff cannot occur anywhere in UTF-8. The refused write must leave the earlier value
    // readable.
    EXPECT_FALSE(PlayerPrefs::SetString("name", "bad\xff"));
    EXPECT_EQ(PlayerPrefs::GetString("name", ""), "old");
    // 0xc3 opens a two-byte sequence whose second byte is absent, so this is a cut-off character,
    // not a bad byte. No empty entry may be left behind.
    EXPECT_FALSE(PlayerPrefs::SetString("fresh", "\xc3"));
    EXPECT_FALSE(PlayerPrefs::HasKey("fresh"));
}

TEST(PlayerPrefs, BoolPreferencesAreStoredAsYesAndNo)
{
    SetPrefBool("StatsDone", true);
    EXPECT_EQ(PlayerPrefs::GetString("StatsDone", ""), "yes");
    EXPECT_TRUE(GetPrefBool("StatsDone", false));
    SetPrefBool("StatsDone", false);
    EXPECT_EQ(PlayerPrefs::GetString("StatsDone", ""), "no");
    EXPECT_FALSE(GetPrefBool("StatsDone", true));
    PlayerPrefs::SetString("other", "YES");
    // The match is case-sensitive: "YES" is neither "yes" nor "no", so the caller's default comes
    // back, which takes both defaults to show.
    EXPECT_TRUE(GetPrefBool("other", true));
    EXPECT_FALSE(GetPrefBool("other", false));
    PlayerPrefs::SetInt("number", 1);
    EXPECT_TRUE(GetPrefBool("number", true));
}

TEST(PlayerPrefs, ValueSyncedByOneProcessIsReadByAnother)
{
    ASSERT_FALSE(PlayerPrefs::HasKey("shared"));  // this process's store is open before the other writes
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        PlayerPrefs::SetInt("shared", 1234);
        PlayerPrefs::SetString("note", "from the child");
        PlayerPrefs::Sync();
        // _exit skips the exit handlers and stdio buffers copied from the parent, so the child
        // cannot print or finish the test run a second time.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only after WIFEXITED is true, hence the order.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // A process that starts now reads the file; a running one after its next sync.
    HostUserDefaults fresh(HostUserDefaults::Standard().GetFilePath());
    HostUserDefaults::Value v;
    ASSERT_TRUE(fresh.Get("shared", &v));
    EXPECT_EQ(v.integer, 1234);
    // The open store still answers from memory; the child's values appear after the Sync below
    // takes them in from the file.
    EXPECT_FALSE(PlayerPrefs::HasKey("shared"));
    PlayerPrefs::Sync();
    EXPECT_EQ(PlayerPrefs::GetInt("shared", 0), 1234);
    EXPECT_EQ(PlayerPrefs::GetString("note", ""), "from the child");
}

TEST(PlayerPrefs, AFailedSyncIsLoggedOncePerFileAndKeepsTheValues)
{
    // The folder setting is shared by the process, so it is kept here and put back at the end.
    const std::string folder = HostUserDefaults::GetPreferencesFolder();
    // A preferences folder that cannot exist: its parent is a plain file.
    char pattern[] = "/tmp/quarn_prefs_XXXXXX";
    // mkstemp creates the file and writes its real name over the X characters, so pattern is a
    // usable path from here on.
    ASSERT_NE(mkstemp(pattern), -1);
    const std::string blocked = std::string(pattern) + "/Preferences";
    HostUserDefaults::SetPreferencesFolder(blocked);
    const std::string file = blocked + "/quarn.defaults";
    // The text stops at the bracket because the reason for the failure follows it.
    const std::string message = "Could not write the preferences to '" + file + "' (";
    {
        ConsoleCapture log;
        PlayerPrefs::SetInt("best", 2048);
        PlayerPrefs::Sync();
        // The second failure happens with a new value, so the single message is due to the file
        // being the same, not to nothing having changed.
        PlayerPrefs::SetInt("best", 4096);
        PlayerPrefs::Sync();
        PlayerPrefs::SyncIfChanged();
        EXPECT_EQ(log.MessageCount(), 1);
        EXPECT_EQ(log.CountContaining(message), 1u);
        EXPECT_EQ(log.CountContaining("); the values are kept in memory\n"), 1u);
        EXPECT_EQ(PlayerPrefs::GetInt("best", 0), 4096);
        // Nothing new stored: the end of a frame does not try again.
        EXPECT_FALSE(HostUserDefaults::Standard().HasChangesSinceLastSynchronize());
    }
    // The plain file has to go before a directory can be made under the same name.
    unlink(pattern);
    // Writable again: the kept value reaches the file, and a later failure is told again.
    ASSERT_EQ(mkdir(pattern, 0755), 0);
    {
        ConsoleCapture log;
        PlayerPrefs::SyncIfChanged();  // nothing changed since the failed try
        EXPECT_FALSE(HostUserDefaults::Standard().HasChangesSinceLastSynchronize());
        // Sync writes even without a change since the failed try, whereas SyncIfChanged above
        // leaves the file alone.
        PlayerPrefs::Sync();
        EXPECT_EQ(log.MessageCount(), 0);
        // A new store on the path sees what is on disk; the null pointer asks just whether the
        // entry exists.
        EXPECT_EQ(HostUserDefaults(file).Get("best", nullptr), true);
    }
    std::system(("rm -rf '" + std::string(pattern) + "'").c_str());
    HostUserDefaults::SetPreferencesFolder(folder);
}

TEST(PlayerPrefs, SyncIfChangedWritesOnlyWhatChanged)
{
    const std::string path = HostUserDefaults::Standard().GetFilePath();
    // Settles earlier changes first, so the flag checked below comes from the SetInt that follows.
    PlayerPrefs::Sync();
    PlayerPrefs::SetInt("after-a-frame", 77);
    EXPECT_TRUE(HostUserDefaults::Standard().HasChangesSinceLastSynchronize());
    PlayerPrefs::SyncIfChanged();
    EXPECT_FALSE(HostUserDefaults::Standard().HasChangesSinceLastSynchronize());
    HostUserDefaults::Value v;
    ASSERT_TRUE(HostUserDefaults(path).Get("after-a-frame", &v));
    EXPECT_EQ(v.integer, 77);
}
