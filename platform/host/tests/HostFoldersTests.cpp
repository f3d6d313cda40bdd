/*
 * Checks the folder paths derived from the home directory, first by default, then with a home set,
 * then with single folders overridden. Home and overrides are shared by the whole process, so the
 * tests that set them reset them at the end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/host/HostFolders.h"

TEST(HostFolders, DefaultHomeIsTheParentOfTheExecutablesFolder)
{
    char exe[4096];
    // readlink adds no terminator, so one byte is held back for the zero written below.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    ASSERT_GT(n, 0);
    exe[n] = 0;
    std::string folder(exe);
    // Cuts the path twice: /a/bin/tests gives the folder /a/bin and the home /a.
    folder.resize(folder.find_last_of('/'));
    std::string home = folder.substr(0, folder.find_last_of('/'));

    EXPECT_EQ(folder, GetHostFolder(HostFolder::kBundle));
    EXPECT_EQ(home, GetHostHomeDirectory());
    EXPECT_EQ(home + "/Documents", GetHostFolder(HostFolder::kDocuments));
    EXPECT_EQ(home + "/Library/Caches", GetHostFolder(HostFolder::kCaches));
}

TEST(HostFolders, HomeGivesTheSandboxLayout)
{
    SetHostHomeDirectory("/data/home/");
    EXPECT_EQ("/data/home", GetHostHomeDirectory());
    EXPECT_EQ("/data/home/Quarn.app", GetHostFolder(HostFolder::kBundle));
    EXPECT_EQ("/data/home/Documents", GetHostFolder(HostFolder::kDocuments));
    EXPECT_EQ("/data/home/Library/Caches", GetHostFolder(HostFolder::kCaches));
    SetHostHomeDirectory("");
}

TEST(HostFolders, OverrideReplacesOneFolderUntilCleared)
{
    SetHostHomeDirectory("/h");
    // An empty override still counts as one: the folder becomes "" instead of falling back to
    // /h/Documents.
    SetHostFolderOverride(HostFolder::kDocuments, "");
    SetHostFolderOverride(HostFolder::kCaches, "/elsewhere/caches");
    EXPECT_EQ("/h/Quarn.app", GetHostFolder(HostFolder::kBundle));
    EXPECT_EQ("", GetHostFolder(HostFolder::kDocuments));
    EXPECT_EQ("/elsewhere/caches", GetHostFolder(HostFolder::kCaches));

    ClearHostFolderOverrides();
    EXPECT_EQ("/h/Documents", GetHostFolder(HostFolder::kDocuments));
    EXPECT_EQ("/h/Library/Caches", GetHostFolder(HostFolder::kCaches));
    SetHostHomeDirectory("");
}
