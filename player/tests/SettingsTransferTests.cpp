// The settings managers' field walks: each reads a stored fixture (written by hand in the stored
// form) and writes it back byte for byte, and describes the same fields in the same order.
#include <gtest/gtest.h>

#include "player/InputManager.h"
#include "player/QualitySettings.h"
#include "player/TimeManager.h"
#include "player/tests/PlayerTestHelpers.h"
#include "player/tests/TestTransfer.h"

using testtransfer::Bytes;

namespace
{
// Reads the fixture (in blocks small enough that values straddle block ends) and writes it back.
void ExpectRoundTrip(Object& object, const std::vector<uint8_t>& fixture)
{
    const testtransfer::ReadResult read = testtransfer::ReadObject(object, fixture, 16);
    // A fatal failure returns only from this helper, so the calling test goes on with whatever was
    // read.
    ASSERT_FALSE(read.error);
    // Catches a walk that stops early and leaves bytes at the end unread without reporting an
    // error.
    EXPECT_EQ(read.consumed, fixture.size());
    // Written straight after the read. Callers run CheckConsistency only afterwards, since a
    // correction such as 0 to 0.0001 would change the bytes.
    EXPECT_EQ(testtransfer::WriteObject(object), fixture);
}
}

TEST(SettingsTransfer, TimeManagerStoresItsThreeSettings)
{
    ManagerFixture<TimeManager> time;
    const std::vector<uint8_t> fixture = Bytes().F32(0.0f).F32(0.01f).F32(0.5f).data;
    ExpectRoundTrip(*time, fixture);
    EXPECT_EQ(time->GetTimeScale(), 0.5f);
    // A stored fixed timestep of 0 reads back as 0.0001 once loading has checked it.
    time->CheckConsistency();
    time->OnAfterLoad(kDidLoadFromDisk);
    EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), 0.0001f);
    EXPECT_FLOAT_EQ(time->GetMaximumDeltaTime(), 0.01f);
    EXPECT_EQ(testtransfer::DescribeTypeTree(*time),
              "Base TimeManager 0x0\n"
              "  Fixed Timestep float 0x800\n"
              "  Maximum Allowed Timestep float 0x800\n"
              "  m_TimeScale float 0x800\n");
}

TEST(SettingsTransfer, InputAxesStoreButtonsByNameAndAlignAfterTheTwoFlags)
{
    ManagerFixture<InputManager> input;
    Bytes b;
    b.I32(2);
    // An axis whose names include an unknown one (read as code 0, written back empty) would not
    // round-trip, so the fixture holds known names and empty ones.
    b.Str("Fire1").Str("shoot").Str("").Str("").Str("left ctrl").Str("").Str("mouse 0");
    // Gravity, dead and sensitivity, then snap false and invert true, then padding, and last type,
    // axis and joyNum. The padding has to match the align mark on invert, or type would be read
    // from the wrong offset.
    b.F32(1000).F32(0.001f).F32(1000).Bool(false).Bool(true).Align().I32(0).I32(0).I32(0);
    // After the name and the two descriptions come the negative, positive, altNegative and
    // altPositive buttons, so [-] belongs to negativeButton and world 95 to altPositiveButton.
    b.Str("Steer").Str("").Str("").Str("[-]").Str("joystick 3 button 7").Str("f15").Str("world 95");
    b.F32(0).F32(0.19f).F32(1).Bool(true).Bool(false).Align().I32(2).I32(1).I32(3);
    ExpectRoundTrip(*input, b.data);

    const InputAxes& axes = input->GetAxes();
    ASSERT_EQ(axes.size(), 2u);
    EXPECT_EQ(axes[0].m_Name, "Fire1");
    EXPECT_EQ(axes[0].descriptiveName, "shoot");
    // An empty stored name reads as code 0, and code 0 is written back as an empty name, so unused
    // buttons survive the round trip.
    EXPECT_EQ(axes[0].negativeButton, 0);
    EXPECT_EQ(axes[0].positiveButton, StringToKey("left ctrl"));
    EXPECT_EQ(axes[0].altPositiveButton, kMouseButton0);
    EXPECT_TRUE(axes[0].invert);
    EXPECT_EQ(axes[1].negativeButton, 269);
    // Each joystick takes a block of 20 codes: joystick 3, button 7 lies 20 * 3 + 7 = 67 past
    // kJoystickButton0.
    EXPECT_EQ(axes[1].positiveButton, kJoystickButton0 + 20 * 3 + 7);
    EXPECT_EQ(axes[1].altNegativeButton, 296);
    EXPECT_EQ(axes[1].altPositiveButton, 255);
    EXPECT_EQ(axes[1].type, 2);
    EXPECT_EQ(axes[1].axis, 1);
    EXPECT_EQ(axes[1].joyNum, 3);

    // The type tree passes a field's meta flags on to the nodes below it.
    EXPECT_EQ(testtransfer::DescribeTypeTree(*input),
              "Base InputManager 0x0\n"
              "  m_Axes vector 0x800\n"
              "    Array Array 0x800\n"
              "      size int 0x800\n"
              "      data InputAxis 0x800 v3\n"
              "        m_Name string 0x800 align\n"
              "        descriptiveName string 0x800 align\n"
              "        descriptiveNegativeName string 0x800 align\n"
              "        negativeButton string 0x800 align\n"
              "        positiveButton string 0x800 align\n"
              "        altNegativeButton string 0x800 align\n"
              "        altPositiveButton string 0x800 align\n"
              "        gravity float 0x800\n"
              "        dead float 0x800\n"
              "        sensitivity float 0x800\n"
              "        snap bool 0x800\n"
              "        invert bool 0x800 align\n"
              "        type int 0x800\n"
              "        axis int 0x800\n"
              "        joyNum int 0x800\n");
}

TEST(SettingsTransfer, InputAxisWithUnknownKeyNameReadsCodeZeroAndWritesEmpty)
{
    ManagerFixture<InputManager> input;
    Bytes b;
    // Only the button fields are turned into key codes: the axis name A is kept as text, while the
    // same A as positiveButton becomes 0.
    b.I32(1).Str("A").Str("").Str("").Str("no such key").Str("A").Str("").Str("");
    b.F32(0).F32(0).F32(0).Bool(false).Bool(false).Align().I32(0).I32(0).I32(0);
    ASSERT_FALSE(testtransfer::ReadObject(*input, b.data).error);
    EXPECT_EQ(input->GetAxes()[0].negativeButton, 0);
    EXPECT_EQ(input->GetAxes()[0].positiveButton, 0);  // capital letters have no code
    Bytes want;
    // Differs from the input in two strings, the negative and positive buttons, so this case
    // cannot use ExpectRoundTrip.
    want.I32(1).Str("A").Str("").Str("").Str("").Str("").Str("").Str("");
    want.F32(0).F32(0).F32(0).Bool(false).Bool(false).Align().I32(0).I32(0).I32(0);
    EXPECT_EQ(testtransfer::WriteObject(*input), want.data);
}

TEST(SettingsTransfer, QualitySettingsStoreTheBoolsBeforeVSyncCount)
{
    ManagerFixture<QualitySettings> quality;
    Bytes b;
    b.I32(1).I32(2);
    b.Str("Low").I32(1).I32(2).I32(3).I32(0).I32(4).F32(12.5f).I32(2).I32(1).I32(3).I32(8);
    // The two flags are stored next to each other ahead of vSyncCount, which is 2 here. The Align
    // calls stand where the type tree marks softVegetation and particleRaycastBudget with align.
    b.Bool(true).Bool(false).Align().I32(2).F32(0.5f).I32(7).I32(64).Align();
    b.Str("High").I32(4).I32(2).I32(2).I32(1).I32(2).F32(150).I32(4).I32(0).I32(2).I32(2);
    b.Bool(false).Bool(true).Align().I32(1).F32(2).I32(0).I32(4096).Align();
    // The stripped level follows the whole list and is stored once, not per level.
    b.I32(5);
    ExpectRoundTrip(*quality, b.data);
    EXPECT_EQ(quality->GetCurrentIndex(), 1);
    ASSERT_EQ(quality->m_QualitySettings.size(), 2u);
    // Comparing bytes would not notice two fields of one type swapped in both reading and writing,
    // so values are also checked by name: softParticles would come back false if it were exchanged
    // with softVegetation.
    const QualitySetting& low = quality->m_QualitySettings[0];
    EXPECT_EQ(low.name, "Low");
    EXPECT_EQ(low.shadowDistance, 12.5f);
    EXPECT_EQ(low.antiAliasing, 8);
    EXPECT_TRUE(low.softParticles);
    EXPECT_EQ(low.vSyncCount, 2);
    EXPECT_EQ(low.particleRaycastBudget, 64);
    EXPECT_EQ(quality->m_StrippedMaximumLODLevel, 5);

    const std::string tree = testtransfer::DescribeTypeTree(*quality);
    EXPECT_EQ(tree.substr(0, tree.find("      data")),
              "Base QualitySettings 0x0 v5\n"
              "  m_CurrentQuality int 0x800\n"
              "  m_QualitySettings vector 0x800\n"
              "    Array Array 0x800\n"
              "      size int 0x800\n");
    EXPECT_NE(tree.find("      data QualitySetting 0x800 v2\n"
                        "        name string 0x800 align\n"),
              std::string::npos);
    // The literals join into one string, so the search succeeds only if the three nodes follow
    // each other directly in this order.
    EXPECT_NE(tree.find("        softParticles bool 0x800\n"
                        "        softVegetation bool 0x801 align\n"
                        "        vSyncCount int 0x800\n"),
              std::string::npos);
    // The drop in indentation marks the end of a level's fields: particleRaycastBudget is the last
    // of them.
    EXPECT_NE(tree.find("        particleRaycastBudget int 0x800 align\n"
                        "  m_StrippedMaximumLODLevel int 0x0\n"),
              std::string::npos);
}

TEST(SettingsTransfer, EmptyQualityListLoadsAsOneGoodLevel)
{
    ManagerFixture<QualitySettings> quality;
    // Index -1, no levels, stripped level 0. Reading leaves the -1 as it is, so the round trip
    // still holds.
    const std::vector<uint8_t> fixture = Bytes().I32(-1).I32(0).I32(0).data;
    ExpectRoundTrip(*quality, fixture);
    // Runs before OnAfterLoad because it adds the level that index 0 then refers to; until then
    // the list is empty.
    quality->CheckConsistency();
    quality->OnAfterLoad(kDidLoadFromDisk);
    ASSERT_EQ(quality->m_QualitySettings.size(), 1u);
    EXPECT_EQ(quality->m_QualitySettings[0].name, "Good");
    EXPECT_EQ(quality->GetCurrentIndex(), 0);
}
