/*
 * Checks the window arithmetic with tables of numbers, and the preparation of home folders against
 * real folders on disk. The table tests call HostPlatform without Initialize, so they need no
 * display. The home tests share a fixture that builds a scratch root with a small bundle in it
 * before each test and removes it afterwards; the homes they try all lie under that root.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host/app/HostProcess.h"
#include "platform/host/app/detail/HostPlatform.h"

// The desktop's window (its first size, the letterboxed picture in it) and the fresh homes of
// --home.
namespace
{
namespace fs = std::filesystem;

TEST(HostDesktopTest, TheFirstWindowIsTheGamesPixelsShrunkToNinetyPercentOfTheDesktop)
{
    // The landscape row shows the width as the tighter limit: 0.9 * 800 / 960 = 0.75 against 0.9 *
    // 1200 / 640 = 1.69, so 960 x 640 becomes 720 x 480.
    struct Case
    {
        int pixelWidth, pixelHeight, usableWidth, usableHeight, width, height;
    } cases[] = {
        {640, 960, 1920, 1080, 640, 960},   // 972 usable rows: the game's own size
        {640, 960, 1280, 1024, 614, 922},   // 90 % of 1024 is 921.6 rows
        {640, 960, 1280, 800, 480, 720},
        {640, 960, 3840, 2160, 640, 960},   // never larger than the game
        {960, 640, 800, 1200, 720, 480},    // a landscape game on a narrow desktop: the width rules
        {640, 960, 0, 0, 640, 960},         // usable area unknown
    };
    for (const Case& c : cases)
    {
        // No row expects 0, so a size the function failed to set would be noticed.
        int w = 0, h = 0;
        HostPlatform::InitialWindowSize(c.pixelWidth, c.pixelHeight, c.usableWidth, c.usableHeight, w, h);
        EXPECT_EQ(w, c.width) << c.usableWidth << " x " << c.usableHeight;
        EXPECT_EQ(h, c.height) << c.usableWidth << " x " << c.usableHeight;
    }
}

TEST(HostDesktopTest, ThePictureKeepsItsShapeCentredWithBarsBesideOrAbove)
{
    // In the taller row the width stays 640 and the height is 640 * 480 / 320 = 960; the 240 rows
    // left over are split, giving y = 120. The last two rows take the early return, which keeps
    // the area's size and leaves the origin at 0, 0.
    struct Case
    {
        int areaWidth, areaHeight;
        float contentWidth, contentHeight;
        int x, y, width, height;
    } cases[] = {
        {640, 960, 320, 480, 0, 0, 640, 960},      // the same shape: fills the area
        {1000, 700, 320, 480, 266, 0, 467, 700},   // wider: bars left and right
        {640, 1200, 320, 480, 0, 120, 640, 960},   // taller: bars above and below
        {641, 960, 320, 480, 0, 0, 640, 960},      // one spare column stays black on the right
        {0, 700, 320, 480, 0, 0, 0, 700},          // an empty area
        {640, 960, 0, 480, 0, 0, 640, 960},        // no content size: the whole area
    };
    for (const Case& c : cases)
    {
        const HostPlatform::PictureRect r = HostPlatform::FitPicture(c.areaWidth, c.areaHeight, c.contentWidth, c.contentHeight);
        EXPECT_EQ(r.x, c.x) << c.areaWidth << " x " << c.areaHeight;
        EXPECT_EQ(r.y, c.y) << c.areaWidth << " x " << c.areaHeight;
        EXPECT_EQ(r.width, c.width) << c.areaWidth << " x " << c.areaHeight;
        EXPECT_EQ(r.height, c.height) << c.areaWidth << " x " << c.areaHeight;
    }
}

class HostHomeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test runs going on at the same time out of each other's folders.
        root = fs::temp_directory_path() / ("quarn-home-test-" + std::to_string(getpid()));
        // A run that was killed may have left a folder under the same id.
        fs::remove_all(root);
        fs::create_directories(root / "bundle");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the test body starts.
        std::ofstream(root / "bundle" / "Quarn") << "player";
    }
    void TearDown() override
    {
        // The error_code forms do not throw: most tests have no "locked" folder, and the failed
        // permission change must not end the cleanup.
        std::error_code ec;
        // Comes before the removal, because an ordinary user cannot delete entries from a folder
        // without write permission.
        fs::permissions(root / "locked", fs::perms::owner_all, ec);
        fs::remove_all(root, ec);
    }
    fs::path root;
};

TEST_F(HostHomeTest, AMissingOrEmptyFolderBecomesAFreshHome)
{
    fs::create_directories(root / "empty");
    // The first home lacks its parent folder too, so both levels have to be made; the second
    // exists but is empty.
    for (const fs::path& home : {root / "new" / "home", root / "empty"})
    {
        std::string error;
        ASSERT_TRUE(HostProcessInfo::PrepareHome(home.string(), (root / "bundle").string(), error)) << error;
        EXPECT_TRUE(fs::is_symlink(home / "Quarn.app")) << home;
        // exists() follows the link, so this also proves that it leads to the bundle holding the
        // player file.
        EXPECT_TRUE(fs::exists(home / "Quarn.app" / "Quarn")) << home;
        for (const char* folder : {"Documents", "Library/Caches", "Library/Preferences"})
        {
            EXPECT_TRUE(fs::is_directory(home / folder)) << home << " " << folder;
            EXPECT_TRUE(fs::is_empty(home / folder)) << home << " " << folder;
        }
    }
}

TEST_F(HostHomeTest, AFolderWithAnythingInItIsUsedAsItIs)
{
    fs::create_directories(root / "used");
    // This single file is enough to make the folder count as used. The checks below show that
    // neither the bundle link nor Documents was added to it.
    std::ofstream(root / "used" / "Device.cfg") << "screen = 64x64@1\n";
    std::string error;
    ASSERT_TRUE(HostProcessInfo::PrepareHome((root / "used").string(), (root / "bundle").string(), error)) << error;
    EXPECT_FALSE(fs::exists(root / "used" / "Quarn.app"));
    EXPECT_FALSE(fs::exists(root / "used" / "Documents"));
}

TEST_F(HostHomeTest, AFileOrAPathThroughAFileIsRefusedInOneLine)
{
    std::ofstream(root / "file") << "x";
    std::string error;
    EXPECT_FALSE(HostProcessInfo::PrepareHome((root / "file").string(), (root / "bundle").string(), error));
    EXPECT_EQ(error, "--home " + (root / "file").string() + ": not a folder");
    // No folder can be made below a plain file. Only the fixed words and the absence of a line end
    // are checked here, not the whole message.
    EXPECT_FALSE(HostProcessInfo::PrepareHome((root / "file" / "below").string(), (root / "bundle").string(), error));
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_NE(error.find("cannot make the folder"), std::string::npos) << error;
}

TEST_F(HostHomeTest, AFolderThatCannotBeWrittenIsRefused)
{
    // Without write permission (root may write anywhere: then there is nothing to see).
    std::string error;
    fs::create_directories(root / "locked");
    // The folder is empty and would pass as a fresh home, as in the first test; it can still be
    // listed and entered, so only the missing write permission is left to refuse it.
    fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    if (access((root / "locked").c_str(), W_OK) == 0)
        GTEST_SKIP() << "this user writes into read-only folders";
    EXPECT_FALSE(HostProcessInfo::PrepareHome((root / "locked").string(), (root / "bundle").string(), error));
    EXPECT_EQ(error, "--home " + (root / "locked").string() + ": the folder cannot be written");
}
}
