/*
 * Pins the serialised byte layout of PlayerSettings and the rules applied to its values after a
 * transfer, in the consistency check and in the colour space and autorotation queries.
 * StoredPlayerSettings builds the expected bytes by hand, and the tests compare them with what
 * WriteObject produces or feed them to ReadObject. Objects come from ManagerFixture, which deletes
 * them at scope end, so a test that installs one as the global manager has to take it out again
 * first.
 */
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "core/serialize/ConversionRegistry.h"
#include "foundation/tests/ConsoleCapture.h"
#include "player/PlayerSettings.h"
#include "player/tests/PlayerTestHelpers.h"
#include "player/tests/TestTransfer.h"
#include "foundation/tests/FreshProcess.h"

using testtransfer::Bytes;

namespace
{
// The stored form of a settings object, with the given targetResolution, cursor and bundle.
std::vector<uint8_t> StoredPlayerSettings(int targetResolution, int32_t cursorFileID, const char* bundle)
{
    // The calls follow the order in which the class transfers its fields. A field added, dropped
    // or moved there needs the same change here, including the Align calls after runs of bools, or
    // every later offset shifts.
    Bytes b;
    b.Bool(false).Align();
    b.I32(0).I32(2).I32(1).I32(targetResolution).I32(60).Align();
    b.Str("").Str("");
    b.I32(cursorFileID).I32(0);          // defaultCursor
    b.F32(0).F32(0);                     // cursorHotspot
    b.I32(1024).I32(768).I32(960).I32(600);
    b.I32(1).I32(1).I32(0);
    b.Bool(true).Bool(false).Bool(false).Align();
    b.I32(-1).I32(-1).I32(1);
    for (int i = 0; i < 7; ++i)
        b.Bool(true);
    b.Align();
    b.Bool(true).Bool(true);             // defaultIsFullScreen, defaultIsNativeResolution
    b.Bool(false).Bool(false).Bool(false).Bool(false);  // runInBackground .. Prepare IOS For Recording
    b.Bool(true).Bool(true);             // enableHWStatistics, usePlayerLog
    for (int i = 0; i < 9; ++i)          // stripPhysics .. xboxEnableFitness
        b.Bool(false);
    b.Align();
    b.I32(2).U32(0).Bool(false).Bool(false).Align();
    b.I32(-1).I32(0).F32(1).F32(1).F32(1).F32(1).I32(1000).Str("");
    b.F32(0).F32(0).F32(0).F32(0);
    for (int i = 0; i < 5; ++i)
        b.Bool(true);
    b.Align();
    b.Str(bundle);
    b.Bool(false).Bool(false).Align();
    return b.data;
}
}

TEST(PlayerSettings, DefaultsWriteTheStoredLayoutAndReadBack)
{
    ManagerFixture<PlayerSettings> settings;
    // The whole byte vectors are compared, so this fixes the default values as well as the field
    // order.
    EXPECT_EQ(testtransfer::WriteObject(*settings), StoredPlayerSettings(0, 0, "com.Company.ProductName"));

    ManagerFixture<PlayerSettings> loaded;
    const std::vector<uint8_t> fixture = StoredPlayerSettings(3, 1234, "com.example.puzzle");
    const testtransfer::ReadResult read = testtransfer::ReadObject(*loaded, fixture, 16);
    ASSERT_FALSE(read.error);
    // Equal sizes show that the read used up the fixture and left no trailing field unread.
    EXPECT_EQ(read.consumed, fixture.size());
    // Without identifier conversion the stored m_FileID is the instance ID.
    EXPECT_EQ(loaded->defaultCursor.instanceID, 1234);
    EXPECT_EQ(loaded->iPhoneBundleIdentifier, "com.example.puzzle");
    // The round trip is exact because a target resolution of 3 is left alone by the conversion; a
    // stored 1 would come back as 6.
    EXPECT_EQ(testtransfer::WriteObject(*loaded), fixture);
}

TEST(PlayerSettings, LegacyTargetResolutionIsConvertedAfterEveryPass)
{
    // Each pair is the stored value and the value after reading: 1 becomes 6, 2 becomes 0, and 3
    // and 0 stay.
    const int cases[][2] = {{1, 6}, {2, 0}, {3, 3}, {0, 0}};
    for (const auto& c : cases)
    {
        ManagerFixture<PlayerSettings> settings;
        const std::vector<uint8_t> fixture = StoredPlayerSettings(c[0], 0, "b");
        ASSERT_FALSE(testtransfer::ReadObject(*settings, fixture).error);
        EXPECT_EQ(settings->targetResolution, c[1]) << c[0];
    }
    // Writing stores the value as it is and converts it in memory afterwards.
    ManagerFixture<PlayerSettings> settings;
    settings->targetResolution = 1;
    // The bytes still hold 1 although the object holds 6 afterwards, so writing changes the object
    // and a second write would store 6.
    EXPECT_EQ(testtransfer::WriteObject(*settings), StoredPlayerSettings(1, 0, "com.Company.ProductName"));
    EXPECT_EQ(settings->targetResolution, 6);
}

TEST(PlayerSettings, ConsistencyCheckClampsRenderingPathAndColorSpace)
{
    ManagerFixture<PlayerSettings> settings;
    // Each row gives rendering path and colour space before the check, then both after it. The
    // path is held to 0..2 and the colour space to 0..1, so {5, 3} ends as {2, 1} and {-1, -4} as
    // {0, 0}.
    const int cases[][4] = {{5, 3, 2, 1}, {-1, -4, 0, 0}, {1, 1, 1, 1}};
    for (const auto& c : cases)
    {
        settings->m_RenderingPath = c[0];
        settings->m_ActiveColorSpace = c[1];
        settings->CheckConsistency();
        EXPECT_EQ(settings->m_RenderingPath, c[2]);
        EXPECT_EQ(settings->m_ActiveColorSpace, c[3]);
    }
}

TEST(PlayerSettings, ActiveColorSpaceNeedsPlayerSettingsAndLinearSupport)
{
    // No settings manager is installed yet, which is reported as -1 and not as colour space 0.
    EXPECT_EQ(GetActiveColorSpace(), -1);
    ManagerFixture<PlayerSettings> settings;
    SetManagerAt(kPlayerSettingsManager, settings.get());
    settings->m_ActiveColorSpace = 1;
    SetLinearColorSpaceSupported(false);
    // Without linear support the answer drops to 0, but the setting itself stays 1, as the next
    // query shows.
    EXPECT_EQ(GetActiveColorSpace(), 0);
    SetLinearColorSpaceSupported(true);
    EXPECT_EQ(GetActiveColorSpace(), 1);
    // Both globals are reset before the fixture deletes the object, or the manager table would
    // keep a dangling pointer.
    SetLinearColorSpaceSupported(false);
    SetManagerAt(kPlayerSettingsManager, nullptr);
}

TEST(PlayerSettings, AutorotationOutsideTheFourOrientationsLogsAndIsRefused)
{
    ManagerFixture<PlayerSettings> settings;
    settings->allowedAutorotateToLandscapeRight = false;
    EXPECT_TRUE(settings->GetAutorotationAllowed(0));
    EXPECT_FALSE(settings->GetAutorotationAllowed(2));
    // 4 and -1 are the nearest values outside the valid range 0..3, one at each end.
    for (int bad : {4, -1})
    {
        // A new capture per pass keeps the count at one message for each bad value.
        ConsoleCapture console;
        EXPECT_FALSE(settings->GetAutorotationAllowed(bad));
        EXPECT_EQ(console.size(), 1u);
        EXPECT_EQ(console.CountContaining("orientation out of range\n"), 1u);
    }
}

TEST(PlayerSettings, OldWebScreenFieldNamesAreRegisteredAtClassInitialisation)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    const char* names[2] = {};
    // The lookup goes from the current field name to the old one. The array has room for two, so a
    // second registration would show in the count.
    ASSERT_EQ(GetFieldNameConversions("PlayerSettings", "defaultScreenWidthWeb", names, 2), 1u);
    EXPECT_STREQ(names[0], "defaultWebScreenWidth");
    ASSERT_EQ(GetFieldNameConversions("PlayerSettings", "defaultScreenHeightWeb", names, 2), 1u);
    EXPECT_STREQ(names[0], "defaultWebScreenHeight");
}
