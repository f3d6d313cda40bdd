/*
 * Each pass writes a one-line device file into a temporary home, and HostDevice::LoadFacts reads
 * it back, so an empty font list can be told from a missing entry.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/tests/TempDirectory.h"
#include "platform/host/app/HostDevice.h"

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
        // The unnamed stream closes at the end of this statement, so the text is on file before
        // LoadFacts opens it. Opening also truncates, so no case sees the previous one's line.
        std::ofstream(path) << c.line;
        const HostDeviceFacts facts = HostDevice::LoadFacts(path);
        ASSERT_EQ(facts.fontFolders.has_value(), c.set) << c.line;
        if (c.set)
        {
            EXPECT_EQ(*facts.fontFolders, c.folders) << c.line;
        }
    }
}
