/*
 * Compares the path helpers with tables of literal paths and runs the directory helpers on real
 * folders under a TempDirectory. The base directory, the host home and the host folder overrides
 * are set through free functions and so outlive a single test. Each test that changes them
 * therefore has to reset them, either inline or through the fixture's TearDown.
 */
#include <gtest/gtest.h>

#include "foundation/File.h"
#include "foundation/PathUtils.h"
#include "foundation/tests/TempDirectory.h"
#include "platform/host/HostFolders.h"

TEST(PathUtils, JoinPathDropsOneSeparatorWhenBothSidesHaveOne)
{
    struct Case
    {
        const char* a;
        const char* b;
        const char* joined;
    };
    // Each side gives up at most one slash, and only when both have one: "a//" and "//b" hold four
    // slashes and the result keeps three. An empty side adds no separator.
    const Case cases[] = {
        {"a", "b", "a/b"},
        {"a/", "b", "a/b"},
        {"a", "/b", "a/b"},
        {"a//", "//b", "a///b"},
        {"a/", "/b", "a/b"},
        {"/", "/", "/"},
        {"/", "b", "/b"},
        {"", "b", "b"},
        {"a", "", "a"},
        {"", "", ""},
        {"/base/dir", "a/b.txt", "/base/dir/a/b.txt"},
        {"a", "/", "a/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.joined, JoinPath(c.a, c.b)) << c.a << " + " << c.b;
}

TEST(PathUtils, ParentAndFileNameSplitAtTheLastSlash)
{
    struct Case
    {
        const char* path;
        const char* parent;
        const char* name;
    };
    // The slash at the split belongs to neither half. "/top" therefore has the same empty parent
    // as "name", and "dir/" has an empty file name.
    const Case cases[] = {
        {"/a/b/c.txt", "/a/b", "c.txt"},
        {"a/b", "a", "b"},
        {"name", "", "name"},
        {"/top", "", "top"},
        {"dir/", "dir", ""},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.parent, GetParentPath(c.path)) << c.path;
        EXPECT_EQ(c.name, GetFileNameFromPath(c.path)) << c.path;
    }
}

TEST(PathUtils, AppendPathNameExtension)
{
    EXPECT_EQ("sharedassets0.assets.resS", AppendPathNameExtension("sharedassets0.assets", "resS"));
    EXPECT_EQ("mainData", AppendPathNameExtension("mainData", ""));
    EXPECT_EQ(".res", AppendPathNameExtension("", "res"));
}

TEST(PathUtils, ExtensionsBelongToTheLastComponentOnly)
{
    struct Case
    {
        const char* path;
        const char* extension;
        const char* withoutExtension;
    };
    // A dot before the last slash does not count, so "dir.d/file" has no extension. A leading dot
    // does: ".hidden" is all extension and leaves an empty rest. "name." loses its dot although
    // its extension is empty.
    const Case cases[] = {
        {"dir/file.txt", "txt", "dir/file"},
        {"dir.d/file", "", "dir.d/file"},
        {"archive.tar.gz", "gz", "archive.tar"},
        {"/a.b/c.d/name.png", "png", "/a.b/c.d/name"},
        {"name.", "", "name"},
        {".hidden", "hidden", ""},
        {"noext", "", "noext"},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.extension, GetFileExtension(c.path)) << c.path;
        EXPECT_EQ(c.withoutExtension, DeletePathNameExtension(c.path)) << c.path;
    }
}

TEST(PathUtils, SplitTextKeepsOnlyNonEmptyPieces)
{
    const char text[] = "/one//two/";
    // The minus 1 leaves out the terminating null, which would otherwise form a third, non-empty
    // piece after the last slash.
    const std::vector<EngineString> pieces = SplitText(text, sizeof(text) - 1, '/');
    ASSERT_EQ(2u, pieces.size());
    EXPECT_EQ("one", pieces[0]);
    EXPECT_EQ("two", pieces[1]);

    EXPECT_TRUE(SplitText("///", 3, '/').empty());
    EXPECT_TRUE(SplitText("", 0, '/').empty());
    // The length bounds the scan: the text past it is not read.
    const std::vector<EngineString> prefix = SplitText("ab,cd", 2, ',');
    ASSERT_EQ(1u, prefix.size());
    EXPECT_EQ("ab", prefix[0]);
}

TEST(PathUtils, ConvertPathSeparatorsKeepsSlashPaths)
{
    EXPECT_EQ("/home/user/Quarn.app/Data", ConvertPathSeparators("/home/user/Quarn.app/Data"));
}

TEST(PathUtils, CreateDirectoryRecursiveCreatesMissingParents)
{
    TempDirectory temp;
    EngineString deep = temp / "one/two/three";
    EXPECT_TRUE(CreateDirectoryRecursive(deep));
    EXPECT_TRUE(IsDirectoryCreated(temp / "one/two"));
    EXPECT_TRUE(IsDirectoryCreated(deep));

    // An existing folder is left as it is.
    EngineString marker = temp.WriteFile("one/two/three/keep", "x");
    EXPECT_TRUE(CreateDirectoryRecursive(deep));
    // The marker would be gone if the second call had removed and remade the folder.
    EXPECT_TRUE(IsFileCreated(marker));
}

TEST(PathUtils, CreateDirectoryRecursiveFailsOnRegularFiles)
{
    TempDirectory temp;
    EngineString file = temp.WriteFile("file", "data");
    EXPECT_FALSE(CreateDirectoryRecursive(file));
    EXPECT_FALSE(CreateDirectoryRecursive(file + "/child"));
    EXPECT_FALSE(CreateDirectoryRecursive(file + "/child/grandchild"));
    EXPECT_TRUE(IsFileCreated(file));
    EXPECT_FALSE(CreateDirectoryRecursive("no-slash-and-no-parent"));
}

TEST(PathUtils, CreateDirectoryRecursiveResolvesRelativePathsAgainstTheBaseDirectory)
{
    TempDirectory temp;
    SetBaseDirectory(temp.Path());
    EXPECT_TRUE(CreateDirectoryRecursive("rel/sub"));
    // Left set, the base would redirect relative paths in later tests. The EXPECT above does not
    // return on failure, so this line is still reached.
    ClearBaseDirectory();
    EXPECT_TRUE(IsDirectoryCreated(temp / "rel/sub"));
}

// GoogleTest builds a new fixture for each test and calls TearDown even after a failed assertion,
// so no override leaks into the next test.
class ApplicationFolders : public ::testing::Test
{
protected:
    void TearDown() override
    {
        ClearHostFolderOverrides();
        SetHostHomeDirectory("");
    }
    TempDirectory m_Temp;
};

TEST_F(ApplicationFolders, DataAndStreamingAssetsLieInTheBundle)
{
    SetHostHomeDirectory(m_Temp.Path().c_str());
    EXPECT_EQ(m_Temp / "Quarn.app/Data", GetAppDataPath());
    EXPECT_EQ(m_Temp / "Quarn.app/Data/Raw", GetStreamingAssetsPath());
}

TEST_F(ApplicationFolders, PersistentAndCacheFoldersAreCreatedOnDemand)
{
    SetHostHomeDirectory(m_Temp.Path().c_str());
    // Must come before the getters: asking for the cache path creates both Library and Caches.
    EXPECT_FALSE(IsDirectoryCreated(m_Temp / "Library"));
    EXPECT_EQ(m_Temp / "Documents", GetPersistentDataPath());
    EXPECT_EQ(m_Temp / "Library/Caches", GetTemporaryCachePath());
    EXPECT_TRUE(IsDirectoryCreated(m_Temp / "Documents"));
    EXPECT_TRUE(IsDirectoryCreated(m_Temp / "Library/Caches"));
}

TEST_F(ApplicationFolders, MissingOrUncreatableFoldersGiveEmptyPaths)
{
    SetHostFolderOverride(HostFolder::kDocuments, "");
    EXPECT_EQ("", GetPersistentDataPath());

    // A regular file stands where the parent folder would have to be, so creation fails. The
    // getter then answers with an empty path and leaves the file alone.
    EngineString file = m_Temp.WriteFile("blocker", "x");
    SetHostFolderOverride(HostFolder::kCaches, (file + "/Caches").c_str());
    EXPECT_EQ("", GetTemporaryCachePath());
    EXPECT_TRUE(IsFileCreated(file));
}
