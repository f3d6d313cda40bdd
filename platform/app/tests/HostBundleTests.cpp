/*
 * Gives the process a made-up command line with --home, then checks that the bundle path, the user
 * folders and the engine's own folder lookup all follow from that one folder.
 */
#include <gtest/gtest.h>

#include "platform/host/HostFolders.h"
#include "platform/app/HostBundle.h"
#include "platform/app/HostProcess.h"

TEST(HostBundle, TheHomeOptionPlacesTheBundleAndTheUserFolders)
{
    // Comes first, since the paths expected below derive from these arguments; the test itself
    // creates nothing on disk.
    HostProcessInfo::SetArgumentsForTesting({"Quarn", "--home", "/tmp/quarn-home-test", "--headless"});
    EXPECT_EQ(HostHomeFolder(), "/tmp/quarn-home-test");
    EXPECT_EQ(HostBundle::Main().BundlePath(), "/tmp/quarn-home-test/Quarn.app");
    EXPECT_EQ(HostUserFolder(kHostDocumentDirectory), "/tmp/quarn-home-test/Documents");
    EXPECT_EQ(HostUserFolder(kHostLibraryDirectory), "/tmp/quarn-home-test/Library");
    EXPECT_EQ(HostUserFolder(kHostCachesDirectory), "/tmp/quarn-home-test/Library/Caches");
    // An unknown directory number yields an empty path, not the home itself.
    EXPECT_EQ(HostUserFolder(7), "");
    // The engine's application folders agree.
    EXPECT_EQ(GetHostFolder(HostFolder::kDocuments), HostUserFolder(kHostDocumentDirectory));
    // No Info.cfg there: an empty dictionary.
    EXPECT_TRUE(HostBundle::Main().ObjectForInfoDictionaryKey("UIStatusBarHidden").IsNil());
}
