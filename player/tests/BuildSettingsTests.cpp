/*
 * Loads a BuildSettings manager, either by setting its fields directly or by reading a hand-built
 * byte stream, and checks what it derives from them. In each test OnAfterLoad runs before the
 * derived values are read. The round trip also pins the stored form, by writing the object back
 * and by describing its type tree.
 */
#include <gtest/gtest.h>

#include "player/BuildSettings.h"
#include "player/tests/PlayerTestHelpers.h"
#include "foundation/StringUtils.h"
#include "player/tests/TestTransfer.h"

using testtransfer::Bytes;

TEST(BuildSettings, LevelsMapToMainDataAndLevelFilesWithNamesWithoutExtension)
{
    ManagerFixture<BuildSettings> build;
    build->levels = {"Scenes/Title.scene", "Scenes/Game.scene", "Scenes/Board.final.scene"};
    build->OnAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(build->GetLevelPathName(0), "mainData");
    EXPECT_EQ(build->GetLevelPathName(1), "level0");
    EXPECT_EQ(build->GetLevelPathName(2), "level1");
    EXPECT_EQ(build->GetLevelPathName(-1), "");
    EXPECT_EQ(build->GetLevelPathName(3), "");
    EXPECT_EQ(build->GetLevelName(0), "Title");
    // Just the last extension is dropped, so "Board.final.scene" keeps its inner dot.
    EXPECT_EQ(build->GetLevelName(2), "Board.final");
    EXPECT_EQ(build->GetLevelName(3), "");
    // Lookup goes by the short name and ignores case; an unknown name gives -1.
    EXPECT_EQ(build->GetLevelIndex("game"), 1);
    EXPECT_EQ(build->GetLevelIndex("BOARD.FINAL"), 2);
    EXPECT_EQ(build->GetLevelIndex("Menu"), -1);
}

TEST(BuildSettings, EmptyLevelListIsOneUnnamedLevelInMainData)
{
    ManagerFixture<BuildSettings> build;
    build->OnAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(build->GetLevelCount(), 1);
    EXPECT_EQ(build->GetLevelPathName(0), "mainData");
    EXPECT_EQ(build->GetLevelName(0), "");
    EXPECT_EQ(build->GetNumericVersion(), ParseNumericVersion("1.6.0"));
}

TEST(BuildSettings, FieldWalkRoundTripsTheStoredForm)
{
    ManagerFixture<BuildSettings> build;
    Bytes b;
    b.I32(2).Str("Scenes/Title.scene").Str("Scenes/Game.scene");
    // The padding after the three bools matches the align flag on usesOnMouseEvents in the type
    // tree below.
    b.Bool(false).Bool(true).Bool(false).Align();
    b.Str("1.6.0f3").Str("token");
    // The map is a count followed by key and value pairs. The byte comparison below needs them
    // written back in this order, -5 before 114.
    b.I32(2).I32(-5).U32(0xdeadbeefu).I32(114).U32(7u);
    const testtransfer::ReadResult read = testtransfer::ReadObject(*build, b.data, 16);
    ASSERT_FALSE(read.error);
    EXPECT_EQ(read.consumed, b.data.size());
    build->OnAfterLoad(kDidLoadFromDisk);
    EXPECT_FALSE(build->enableDynamicBatching);
    EXPECT_TRUE(build->isDebugBuild);
    EXPECT_FALSE(build->usesOnMouseEvents);
    EXPECT_EQ(build->m_Version, "1.6.0f3");
    EXPECT_EQ(build->GetNumericVersion(), ParseNumericVersion("1.6.0f3"));
    EXPECT_EQ(build->m_AuthToken, "token");
    ASSERT_EQ(build->runtimeClassHashes.size(), 2u);
    // Indexing a map inserts a missing key, so the size is asserted first.
    EXPECT_EQ(build->runtimeClassHashes[-5], 0xdeadbeefu);
    EXPECT_EQ(testtransfer::WriteObject(*build), b.data);

    EXPECT_EQ(testtransfer::DescribeTypeTree(*build),
              "Base BuildSettings 0x0 v2\n"
              "  levels vector 0x0\n"
              "    Array Array 0x0\n"
              "      size int 0x0\n"
              "      data string 0x0\n"
              "  enableDynamicBatching bool 0x0\n"
              "  isDebugBuild bool 0x0\n"
              "  usesOnMouseEvents bool 0x0 align\n"
              "  m_Version string 0x0 align\n"
              "  m_AuthToken string 0x0 align\n"
              "  runtimeClassHashes map 0x0\n"
              "    Array Array 0x0\n"
              "      size int 0x0\n"
              "      data pair 0x0\n"
              "        first int 0x0\n"
              "        second unsigned int 0x0\n");
}
