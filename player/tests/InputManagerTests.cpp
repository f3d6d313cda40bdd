/*
 * Drives an InputManager by hand and checks what its queries return. States are injected through
 * SetKeyState, SetJoystickPosition and the public mouse fields; ProcessInput then turns them into
 * axis values, and NewFrame clears the per-frame edges. The tests therefore depend on the order of
 * injection, stepping and reading. Two free functions that translate key codes to names and back
 * are checked first, without a manager.
 */
#include <gtest/gtest.h>

#include "player/InputManager.h"
#include "player/tests/PlayerTestHelpers.h"

TEST(KeyNames, TableMapsCodesAndNamesBothWays)
{
    struct Case
    {
        int code;
        const char* name;
    };
    // The entries sit at the borders of the code ranges. Joystick names follow 330 + 20 * joystick
    // + button, the plain "joystick button" range counting as joystick 0: joystick 11 button 19 is
    // 330 + 220 + 19 = 569.
    const Case cases[] = {
        {8, "backspace"}, {13, "return"}, {32, "space"}, {33, "!"}, {64, "@"}, {91, "["}, {97, "a"},
        {122, "z"}, {127, "delete"}, {160, "world 0"}, {255, "world 95"}, {256, "[0]"}, {266, "[.]"},
        {271, "enter"}, {272, "equals"}, {273, "up"}, {281, "page down"}, {282, "f1"}, {296, "f15"},
        {300, "numlock"}, {306, "left ctrl"}, {310, "left cmd"}, {322, "undo"}, {323, "mouse 0"},
        {329, "mouse 6"}, {330, "joystick button 0"}, {349, "joystick button 19"},
        {350, "joystick 1 button 0"}, {569, "joystick 11 button 19"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(KeyToString(c.code), c.name) << c.code;
        EXPECT_EQ(StringToKey(c.name), c.code) << c.name;
    }
    // Codes without a name and names without a code.
    for (int code : {0, 37, 65, 90, 128, 297, 299, 570, -1})
        EXPECT_EQ(KeyToString(code), "") << code;
    // The lookup is exact and case-sensitive: "space" has a code but "Space" does not. A failed
    // lookup gives 0, which is also a code without a name.
    for (const char* name : {"", "A", "%", "f16", "mouse 7", "joystick 12 button 0", "Space"})
        EXPECT_EQ(StringToKey(name), 0) << name;
}

namespace
{
class InputManagerTest : public ::testing::Test
{
protected:
    // Returns a reference into the manager's own axis array, so a test that writes value or type
    // through it changes live state. Indexes follow the default order checked in
    // DefaultAxesInOrder.
    InputAxis& Axis(size_t i) { return m_Input->GetAxes()[i]; }
    // One frame of the player loop: the axes step, scripts would read, the frame's edges clear.
    void Frame(float dt = 0.1f)
    {
        // ProcessInput must come first: NewFrame drops the down and up edges, so a step after it
        // would no longer see them.
        m_Input->ProcessInput(dt);
        m_Input->NewFrame();
    }
    ManagerFixture<InputManager> m_Input;
};
}

TEST_F(InputManagerTest, DefaultAxesInOrder)
{
    const InputAxes& axes = m_Input->GetAxes();
    ASSERT_EQ(axes.size(), 15u);
    // Six names occur twice: indexes 0 to 5 are the key and button axes, 9 to 14 their joystick
    // counterparts. Later tests rely on 0 and 9 both being "Horizontal".
    const char* names[] = {"Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Mouse X", "Mouse Y",
                           "Mouse ScrollWheel", "Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump"};
    for (size_t i = 0; i < 15; ++i)
        EXPECT_EQ(axes[i].m_Name, names[i]);
    EXPECT_EQ(axes[0].positiveButton, StringToKey("right"));
    EXPECT_EQ(axes[0].altNegativeButton, StringToKey("a"));
    EXPECT_TRUE(axes[0].snap);
    EXPECT_EQ(axes[2].altPositiveButton, kMouseButton0);
    EXPECT_EQ(axes[2].negativeButton, 0);
    EXPECT_EQ(axes[8].axis, 2);
    EXPECT_EQ(axes[8].dead, 0.0f);
    EXPECT_FLOAT_EQ(axes[10].dead, 0.19f);
    EXPECT_TRUE(axes[10].invert);
    EXPECT_EQ(axes[14].positiveButton, kJoystickButton0 + 3);
    EXPECT_FLOAT_EQ(axes[14].gravity, 1000.0f);
}

TEST_F(InputManagerTest, KeyPressedAndReleasedInOneFrameReadsHeldDownAndUpThenNothing)
{
    const int key = StringToKey("space");
    m_Input->SetKeyState(key, 1);
    // The release in the same frame must not hide the press, so a tap shorter than a frame still
    // reads as held until NewFrame.
    m_Input->SetKeyState(key, 0);
    EXPECT_TRUE(m_Input->GetKey(key));
    EXPECT_TRUE(m_Input->GetKeyDown(key));
    EXPECT_TRUE(m_Input->GetKeyUp(key));
    m_Input->NewFrame();
    EXPECT_FALSE(m_Input->GetKey(key));
    EXPECT_FALSE(m_Input->GetKeyDown(key));
    EXPECT_FALSE(m_Input->GetKeyUp(key));
}

TEST_F(InputManagerTest, RepeatedPressOrReleaseSetsNoNewEdge)
{
    // Releasing a button that is not held is no change of state, so it gives no up edge.
    m_Input->SetKeyState(kMouseButton0, 0);
    EXPECT_FALSE(m_Input->GetMouseButtonUp(0));
    m_Input->SetKeyState(kMouseButton0, 1);
    // Ends the frame of the first press. The button stays held but its down edge is gone, so an
    // edge seen after the next press could come from that press alone.
    m_Input->NewFrame();
    m_Input->SetKeyState(kMouseButton0, 1);
    EXPECT_TRUE(m_Input->GetMouseButton(0));
    EXPECT_FALSE(m_Input->GetMouseButtonDown(0));
    m_Input->SetKeyState(kMouseButton0, 0);
    EXPECT_TRUE(m_Input->GetMouseButtonUp(0));
    EXPECT_FALSE(m_Input->GetMouseButton(0));
    // Code 0 and codes outside the table are never pressed.
    m_Input->SetKeyState(0, 1);
    m_Input->SetKeyState(kKeyCount, 1);
    m_Input->SetKeyState(-3, 1);
    EXPECT_FALSE(m_Input->GetKey(0));
    EXPECT_FALSE(m_Input->GetKey(kKeyCount));
}

TEST_F(InputManagerTest, KeyAxisRisesSnapsFreezesAndFalls)
{
    const int right = StringToKey("right"), left = StringToKey("left"), d = StringToKey("d");
    m_Input->SetKeyState(right, 1);
    // Two positive keys held together still count as 1, not 2. Each frame adds 3 * 0.1 = 0.3, so
    // five frames would reach 1.5 and the value is clamped to 1.
    m_Input->SetKeyState(d, 1);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(m_Input->GetAxis("Horizontal"), 1.0f);
    EXPECT_EQ(m_Input->GetAxisRaw("Horizontal"), 1.0f);

    // Both directions: the value freezes where it was.
    m_Input->SetKeyState(d, 0);
    // Writing the value directly gives a start that stepping would not hit. "right" is still held,
    // so adding "left" makes the raw value 0 while the smoothed value must stay at 0.4.
    Axis(0).value = 0.4f;
    m_Input->SetKeyState(left, 1);
    Frame();
    EXPECT_FLOAT_EQ(Axis(0).value, 0.4f);
    EXPECT_EQ(Axis(0).rawValue, 0.0f);

    // Snap: at -0.6 pressing right jumps to 0 in that frame, then rises by 3 dt.
    m_Input->SetKeyState(left, 0);
    Axis(0).value = -0.6f;
    Frame();
    EXPECT_EQ(Axis(0).value, 0.0f);
    Frame();
    EXPECT_FLOAT_EQ(Axis(0).value, 0.3f);

    // Released: gravity pulls back to 0 without crossing it.
    m_Input->SetKeyState(right, 0);
    Frame();
    EXPECT_FLOAT_EQ(Axis(0).value, 0.0f);
    // A second frame at rest shows that the pull stops at 0 instead of swinging to the negative
    // side.
    Frame();
    EXPECT_EQ(Axis(0).value, 0.0f);
}

TEST_F(InputManagerTest, JoystickAxisDeadZoneAndRescale)
{
    InputAxis& joystick = Axis(9);  // "Horizontal", joystick axis 0, dead 0.19, sensitivity 1
    // Beyond the dead zone the rest is stretched to the full range: (0.595 - 0.19) / (1 - 0.19) =
    // 0.405 / 0.81 = 0.5. Inputs past 1 are clamped, and the sign is kept.
    const float cases[][2] = {{0.1f, 0.0f}, {0.595f, 0.5f}, {1.2f, 1.0f}, {-0.595f, -0.5f}, {-3.0f, -1.0f}};
    for (const auto& c : cases)
    {
        m_Input->SetJoystickPosition(2, 0, c[0]);
        Frame();
        EXPECT_NEAR(joystick.value, c[1], 1e-6) << c[0];
    }
    // Inverted axis (default "Vertical" joystick axis).
    m_Input->SetJoystickPosition(2, 1, 0.595f);
    Frame();
    EXPECT_NEAR(Axis(10).value, -0.5f, 1e-6);
    // The raw value takes the inversion but neither the dead zone nor the rescale.
    EXPECT_NEAR(Axis(10).rawValue, -0.595f, 1e-6);
}

TEST_F(InputManagerTest, JoystickRowZeroIsRebuiltFromTheOthersByLargestMagnitude)
{
    // This direct write to row 0 must be lost: the step rebuilds the row, where -0.4 beats 0.3 by
    // magnitude and keeps its sign.
    m_Input->SetJoystickPosition(0, 0, 0.9f);
    m_Input->SetJoystickPosition(3, 0, -0.4f);
    m_Input->SetJoystickPosition(5, 0, 0.3f);
    m_Input->SetJoystickPosition(12, 0, 1.0f);  // outside the table
    m_Input->SetJoystickPosition(1, 20, 1.0f);
    Frame();
    EXPECT_FLOAT_EQ(m_Input->GetJoystickPosition(0, 0), -0.4f);
    EXPECT_EQ(m_Input->GetJoystickPosition(12, 0), 0.0f);
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 20), 0.0f);
}

TEST_F(InputManagerTest, GetAxisTakesTheLargestMagnitudeOfSameNamedAxes)
{
    // No Frame here, since a step would recompute both values from the idle input.
    Axis(0).value = 0.3f;
    Axis(9).value = -0.8f;
    EXPECT_FLOAT_EQ(m_Input->GetAxis("Horizontal"), -0.8f);
    EXPECT_EQ(m_Input->GetAxis("Nothing"), 0.0f);
}

TEST_F(InputManagerTest, MouseAxisFollowsTheFrameDeltaAndOtherTypesKeepTheirValue)
{
    m_Input->m_MouseDelta[0] = 25.0f;
    Frame();
    EXPECT_FLOAT_EQ(m_Input->GetAxis("Mouse X"), 2.5f);
    // No new delta was set, so the axis drops to 0 at once: mouse movement counts for a single
    // frame and is not smoothed.
    Frame();
    EXPECT_EQ(m_Input->GetAxis("Mouse X"), 0.0f);

    // An axis of type 3 is not stepped, so its value must survive a frame in which a key is held.
    Axis(3).type = 3;
    Axis(3).value = 0.7f;
    m_Input->SetKeyState(StringToKey("left alt"), 1);
    Frame();
    EXPECT_FLOAT_EQ(Axis(3).value, 0.7f);
}

TEST_F(InputManagerTest, ResetInputAxesClearsEveryState)
{
    m_Input->SetKeyState(kMouseButton0, 1);
    m_Input->SetJoystickPosition(1, 1, 0.5f);
    m_Input->m_MouseDelta[1] = 4.0f;
    m_Input->m_MousePosition[0] = 10.0f;
    // NewFrame is left out on purpose: the button's down edge is still pending, so its absence
    // afterwards is the work of CheckConsistency.
    m_Input->ProcessInput(0.1f);
    m_Input->CheckConsistency();
    EXPECT_FALSE(m_Input->GetMouseButton(0));
    EXPECT_FALSE(m_Input->GetMouseButtonDown(0));
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 1), 0.0f);
    EXPECT_EQ(m_Input->m_MouseDelta[1], 0.0f);
    // The pointer position is kept, as it says where the mouse is and not what changed.
    EXPECT_EQ(m_Input->m_MousePosition[0], 10.0f);
    for (const InputAxis& a : m_Input->GetAxes())
        EXPECT_TRUE(a.value == 0.0f && a.rawValue == 0.0f);
}
