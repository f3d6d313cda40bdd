#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/tests/OrdinaryUser.h"
#include "platform/app/HostProcess.h"
#include "platform/app/detail/HostPlatform.h"

// The desktop's window (its first size, the letterboxed picture in it) and the fresh homes of
// --home.
namespace
{
namespace fs = std::filesystem;

TEST(HostDesktopTest, TheFirstWindowIsTheGamesPixelsShrunkToNinetyPercentOfTheDesktop)
{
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
        int w = 0, h = 0;
        HostPlatform::InitialWindowSize(c.pixelWidth, c.pixelHeight, c.usableWidth, c.usableHeight, w, h);
        EXPECT_EQ(w, c.width) << c.usableWidth << " x " << c.usableHeight;
        EXPECT_EQ(h, c.height) << c.usableWidth << " x " << c.usableHeight;
    }
}

TEST(HostDesktopTest, ThePictureKeepsItsShapeCentredWithBarsBesideOrAbove)
{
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

// On a high-density display the drawable has more pixels than the window has units (twice here):
// the frame is drawn into the drawable's own pixels, pixel for pixel only where the picture has the
// frame's size, and a touch in window units lands on what that picture shows.
TEST(HostDesktopTest, OnAHighDensityDisplayThePictureAndTouchesAreInDrawablePixels)
{
    // The picture of the 640 x 960 frame of a 320 x 480 point screen in a 1000 x 700 window whose
    // drawable is 2000 x 1400: 1400 high, 933 wide, centred, so scaled (filtered).
    const HostPlatform::PictureRect dense = HostPlatform::FitPicture(2000, 1400, 320, 480);
    EXPECT_EQ(dense.x, 533);
    EXPECT_EQ(dense.y, 0);
    EXPECT_EQ(dense.width, 933);
    EXPECT_EQ(dense.height, 1400);
    EXPECT_FALSE(HostPlatform::PicturePixelForPixel(dense, 640, 960));
    struct Filter
    {
        int drawableWidth, drawableHeight;
        bool pixelForPixel;
    } filters[] = {
        {640, 960, true},     // the window at the frame's size on an ordinary display
        {641, 960, true},     // a spare column stays black; the picture is still the frame's size
        {1280, 1920, false},  // the same window on a display of twice the density: scaled by 2
        {320, 480, false},    // a smaller window: scaled down
    };
    for (const Filter& f : filters)
        EXPECT_EQ(HostPlatform::PicturePixelForPixel(HostPlatform::FitPicture(f.drawableWidth, f.drawableHeight, 320, 480),
                                                     640, 960),
                  f.pixelForPixel)
            << f.drawableWidth << " x " << f.drawableHeight;

    struct Touch
    {
        int windowWidth, windowHeight, drawableWidth, drawableHeight;
        float windowX, windowY;
        float x, y;  // in points of the 320 x 480 screen
    } touches[] = {
        {1000, 700, 2000, 1400, 266.5f, 0.0f, 0.0f, 0.0f},        // the picture's top left (drawable 533, 0)
        {1000, 700, 2000, 1400, 733.0f, 700.0f, 320.0f, 480.0f},  // its bottom right (drawable 1466, 1400)
        {1000, 700, 2000, 1400, 500.0f, 350.0f, 467.0f * 320.0f / 933.0f, 240.0f},
        {640, 1200, 1280, 2400, 320.0f, 120.0f, 160.0f, 0.0f},    // bars above and below: the top edge
        {640, 1200, 1280, 2400, 0.0f, 1080.0f, 0.0f, 480.0f},     // the bottom left
        {640, 960, 640, 960, 320.0f, 480.0f, 160.0f, 240.0f},     // an ordinary display
        {640, 960, 0, 0, 320.0f, 480.0f, 160.0f, 240.0f},         // the drawable unknown: the window's size
    };
    for (const Touch& t : touches)
    {
        float x = -1.0f, y = -1.0f;
        HostPlatform::WindowPointToContent(t.windowX, t.windowY, t.windowWidth, t.windowHeight, t.drawableWidth,
                                           t.drawableHeight, 320, 480, x, y);
        EXPECT_NEAR(x, t.x, 1e-3) << t.windowWidth << " x " << t.windowHeight << " at " << t.windowX << ", " << t.windowY;
        EXPECT_NEAR(y, t.y, 1e-3) << t.windowWidth << " x " << t.windowHeight << " at " << t.windowX << ", " << t.windowY;
    }
}

TEST(HostDesktopTest, ARememberedWindowStaysOnTheCurrentDesktop)
{
    struct Case
    {
        int frame[4];
        int usableX, usableY, usableWidth, usableHeight;
        int x, y, width, height;
    } cases[] = {
        {{123, 45, 1000, 700}, 0, 0, 1920, 1080, 123, 45, 1000, 700},   // fits: as it was
        {{1500, 900, 1000, 700}, 0, 0, 1920, 1080, 920, 380, 1000, 700}, // off the right and bottom: moved in
        {{-300, -50, 640, 960}, 0, 24, 1920, 1056, 0, 24, 640, 960},     // above and left of a top panel
        {{100, 100, 1800, 1400}, 0, 0, 1280, 1024, 0, 0, 1280, 1024},    // a smaller desktop now: no larger
        {{2000, 0, 640, 960}, 1920, 0, 1280, 1024, 2000, 0, 640, 960},   // on a second display
        {{50, 60, 640, 960}, 0, 0, 0, 0, 50, 60, 640, 960},              // the desktop unknown: as it was
        {{300, 200, 1, 1}, 0, 0, 1920, 1080, 300, 200, 160, 240},        // shrunk to a sliver: the minimum
        {{10, 10, 100, 900}, 0, 0, 1920, 1080, 10, 10, 160, 900},        // too narrow only: widened only
        {{0, 0, 0, -5}, 0, 0, 0, 0, 0, 0, 160, 240},                     // nothing sane, desktop unknown
        {{1900, 1000, 1, 1}, 0, 0, 1920, 1080, 1760, 840, 160, 240},     // grown, then moved inside
        {{0, 0, 1, 1}, 0, 0, 120, 200, 0, 0, 120, 200},                  // a desktop below the minimum wins
    };
    for (Case& c : cases)
    {
        HostPlatform::RememberedWindowFrame(c.frame, 160, 240, c.usableX, c.usableY, c.usableWidth, c.usableHeight);
        EXPECT_EQ(c.frame[0], c.x) << c.x << "," << c.y;
        EXPECT_EQ(c.frame[1], c.y) << c.x << "," << c.y;
        EXPECT_EQ(c.frame[2], c.width) << c.x << "," << c.y;
        EXPECT_EQ(c.frame[3], c.height) << c.x << "," << c.y;
    }
}

// The smallest window: the game's picture with its shorter side at 160 pixels, its shape kept;
// never larger than the picture itself.
TEST(HostDesktopTest, TheMinimumWindowKeepsThePicturesShape)
{
    struct Case
    {
        int pixelWidth, pixelHeight;
        int width, height;
    } cases[] = {
        {640, 960, 160, 240},   // the game
        {960, 640, 240, 160},   // on its side
        {320, 240, 213, 160},
        {64, 64, 64, 64},       // a test scene's frame, smaller already
        {128, 4000, 128, 4000}, // its shorter side below 160: as it is
        {0, -3, 1, 1},          // no picture: never zero
    };
    for (const Case& c : cases)
    {
        int width = -1, height = -1;
        HostPlatform::MinimumWindowSize(c.pixelWidth, c.pixelHeight, width, height);
        EXPECT_EQ(width, c.width) << c.pixelWidth << " x " << c.pixelHeight;
        EXPECT_EQ(height, c.height) << c.pixelWidth << " x " << c.pixelHeight;
    }
}

class HostHomeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("quarn-home-test-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "bundle");
        std::ofstream(root / "bundle" / "Quarn") << "player";
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(root / "locked", fs::perms::owner_all, ec);
        fs::remove_all(root, ec);
    }
    fs::path root;
};

TEST_F(HostHomeTest, AMissingOrEmptyFolderBecomesAFreshHome)
{
    fs::create_directories(root / "empty");
    for (const fs::path& home : {root / "new" / "home", root / "empty"})
    {
        std::string error;
        ASSERT_TRUE(HostProcessInfo::PrepareHome(home.string(), (root / "bundle").string(), error)) << error;
        EXPECT_TRUE(fs::is_symlink(home / "Quarn.app")) << home;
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
    EXPECT_FALSE(HostProcessInfo::PrepareHome((root / "file" / "below").string(), (root / "bundle").string(), error));
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_NE(error.find("cannot make the folder"), std::string::npos) << error;
}

// A second player on a home in use is told who holds it; a lock file left behind by a process
// that ended (its lock went with it, as after kill -9) is taken over and names the new holder.
TEST_F(HostHomeTest, OneHomeHasOnePlayerAndALockLeftByAnEndedProcessIsTaken)
{
    const fs::path home = root / "home";
    fs::create_directories(home);
    const fs::path file = home / "Library" / "Quarn.lock";
    auto written = [&] {
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text;
    };
    const std::string self = std::to_string(getpid()) + "\n";

    // The first player on the home holds it (Library made for the lock) and writes its ID.
    HostHomeLock first = HostProcessInfo::LockHome(home.string());
    ASSERT_EQ(first.state, HostHomeLock::State::kHeld);
    EXPECT_EQ(written(), self);
    EXPECT_TRUE(fcntl(first.fd, F_GETFD) & FD_CLOEXEC) << "a player it starts must not inherit the home";

    // A second one (another open file, as another process has) finds it in use.
    const HostHomeLock second = HostProcessInfo::LockHome(home.string());
    EXPECT_EQ(second.state, HostHomeLock::State::kInUse);
    EXPECT_EQ(second.holder, (long)getpid());
    EXPECT_EQ(second.fd, -1);
    EXPECT_EQ(written(), self) << "the refused player wrote nothing";
    close(first.fd);

    // A process that took the lock, wrote its ID and ended without letting go.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0)
    {
        const int fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
        char text[32];
        const int length = std::snprintf(text, sizeof(text), "%ld\n", (long)getpid());
        _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 && ftruncate(fd, 0) == 0 &&
                      pwrite(fd, text, (size_t)length, 0) == length
                  ? 0
                  : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(written(), std::to_string(child) + "\n");
    HostHomeLock taken = HostProcessInfo::LockHome(home.string());
    ASSERT_EQ(taken.state, HostHomeLock::State::kHeld);
    EXPECT_EQ(written(), self);
    close(taken.fd);
}

TEST_F(HostHomeTest, AHomeWhereTheLockCannotBeMadeRunsWithoutIt)
{
    // A Library that is a file: no lock file can be made there.
    fs::create_directories(root / "odd");
    std::ofstream(root / "odd" / "Library") << "x";
    for (const fs::path& home : {root / "odd", root / "missing"})
    {
        const HostHomeLock lock = HostProcessInfo::LockHome(home.string());
        EXPECT_EQ(lock.state, HostHomeLock::State::kNotLocked) << home;
        EXPECT_EQ(lock.fd, -1) << home;
    }
}

TEST_F(HostHomeTest, AFolderThatCannotBeWrittenIsRefused)
{
    // Without write permission (as root, checked as an ordinary user: root may write anywhere).
    std::string error;
    fs::create_directories(root / "locked");
    fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const OrdinaryUser user;
    if (!user)
        return;
    ASSERT_NE(access((root / "locked").c_str(), W_OK), 0);
    EXPECT_FALSE(HostProcessInfo::PrepareHome((root / "locked").string(), (root / "bundle").string(), error));
    EXPECT_EQ(error, "--home " + (root / "locked").string() + ": the folder cannot be written");
}
}
