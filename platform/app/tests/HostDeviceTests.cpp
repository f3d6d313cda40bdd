#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/tests/TempDirectory.h"
#include "platform/app/HostDevice.h"

// The font folders a home's Device.cfg names: a list, one folder, an empty list, or none at all.
TEST(HostDevice, FontFoldersFromTheDeviceFile)
{
    TempDirectory home;
    const std::string path = std::string(home.Path().c_str()) + "/Device.cfg";
    struct Case
    {
        const char* line;
        bool set;
        std::vector<std::string> folders;
    };
    const Case cases[] = {
        {"fontFolders = [/fonts/a, /fonts/b]\n", true, {"/fonts/a", "/fonts/b"}},
        {"fontFolders = /fonts/one\n", true, {"/fonts/one"}},
        {"fontFolders = []\n", true, {}},
        {"screen = 64x64@1\n", false, {}},
    };
    for (const Case& c : cases)
    {
        std::ofstream(path) << c.line;
        const HostDeviceFacts facts = HostDevice::LoadFacts(path);
        ASSERT_EQ(facts.fontFolders.has_value(), c.set) << c.line;
        if (c.set)
        {
            EXPECT_EQ(*facts.fontFolders, c.folders) << c.line;
        }
    }
}

// Device.cfg's screen: a sane one is taken; anything a frame cannot be drawn at (not finite, too
// small, too large, a scale out of range, stray text) is refused with one line naming the file and
// the value, and the default screen stays.
TEST(HostDevice, ScreenValuesOutOfRangeAreRefusedInOneLine)
{
    TempDirectory home;
    const std::string path = std::string(home.Path().c_str()) + "/Device.cfg";
    const HostDeviceFacts defaults;
    struct Case
    {
        const char* value;
        bool taken;
        float width, height, scale;
    };
    const Case cases[] = {
        {"320x480@2", true, 320, 480, 2},
        {"64x64@1", true, 64, 64, 1},
        {"768x1024", true, 768, 1024, 1},           // no scale: 1
        {"16x8192@2", true, 16, 8192, 2},           // the bounds themselves
        {"4096x4096@4", true, 4096, 4096, 4},
        {"nanx480@2", false, 0, 0, 0},
        {"320xnan@2", false, 0, 0, 0},
        {"320x480@nan", false, 0, 0, 0},
        {"infx480@2", false, 0, 0, 0},
        {"320x-inf@2", false, 0, 0, 0},
        {"1e30x480@2", false, 0, 0, 0},
        {"320x480@1e30", false, 0, 0, 0},
        {"0.001x480@2", false, 0, 0, 0},
        {"320x480@0.001", false, 0, 0, 0},
        {"0x480@2", false, 0, 0, 0},
        {"320x0@2", false, 0, 0, 0},
        {"320x480@0", false, 0, 0, 0},
        {"-320x480@2", false, 0, 0, 0},
        {"320x480@-2", false, 0, 0, 0},
        {"15x480@2", false, 0, 0, 0},               // just below the smallest side
        {"8193x480@1", false, 0, 0, 0},             // just past the largest
        {"8192x480@4", false, 0, 0, 0},             // 32768 pixels wide
        {"320x480@5", false, 0, 0, 0},
        {"320x480@2junk", false, 0, 0, 0},
        {"320", false, 0, 0, 0},
        {"1e+30", false, 0, 0, 0},                   // a bare number
    };
    for (const Case& c : cases)
    {
        std::ofstream(path) << "screen = " << c.value << "\n";
        testing::internal::CaptureStderr();
        const HostDeviceFacts facts = HostDevice::LoadFacts(path);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.taken)
        {
            EXPECT_EQ(err, "") << c.value;
            EXPECT_EQ(facts.screenWidth, c.width) << c.value;
            EXPECT_EQ(facts.screenHeight, c.height) << c.value;
            EXPECT_EQ(facts.screenScale, c.scale) << c.value;
            continue;
        }
        EXPECT_EQ(facts.screenWidth, defaults.screenWidth) << c.value;
        EXPECT_EQ(facts.screenHeight, defaults.screenHeight) << c.value;
        EXPECT_EQ(facts.screenScale, defaults.screenScale) << c.value;
        EXPECT_EQ(err.rfind("host: " + path + ": screen '", 0), 0u) << c.value << ": " << err;
        EXPECT_NE(err.find(c.value), std::string::npos) << c.value << ": " << err;
        EXPECT_NE(err.find("the screen stays 320x480@2"), std::string::npos) << c.value << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.value << ": " << err;
    }
}
