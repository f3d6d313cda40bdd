/*
 * Drives the one shared HostKeyboard from both sides: the Keyboard functions open, query and hide
 * it as the program would, while TypeText and TypeKey act as the user. The tests follow the text,
 * the active and done states and the shown listener through each way an input can end. The fixture
 * resets the instance around each test, since it outlives them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/HostKeyboard.h"

namespace
{
class HostKeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override { HostKeyboard::Instance().ResetForTests(); }
    void TearDown() override { HostKeyboard::Instance().ResetForTests(); }
    HostKeyboard& kb = HostKeyboard::Instance();
};
}

TEST_F(HostKeyboardTest, TypedTextEndsWithReturnOrIsCanceledByEscape)
{
    KeyboardShow(0, true, false, false, false, "Hi", "name");
    EXPECT_TRUE(KeyboardIsActive());
    EXPECT_FALSE(KeyboardIsDone());
    EXPECT_EQ(kb.Placeholder(), "name");
    EXPECT_EQ(kb.AutocorrectionType(), 0);
    kb.TypeText("Quarn");
    EXPECT_TRUE(kb.TypeKey("Backspace"));
    // "Hi" plus "Quarn" is "HiQuarn", and Backspace takes the last letter.
    EXPECT_EQ(KeyboardGetText(), "HiQuar");
    EXPECT_TRUE(kb.TypeKey("Return"));
    EXPECT_FALSE(KeyboardIsActive());
    EXPECT_TRUE(KeyboardIsDone());
    EXPECT_EQ(KeyboardGetText(), "HiQuar");
    // Typing after the end changes nothing.
    kb.TypeText("x");
    EXPECT_EQ(KeyboardGetText(), "HiQuar");

    KeyboardShow(0, false, false, false, true, "Hi", nullptr);
    EXPECT_EQ(kb.AutocorrectionType(), 1);
    EXPECT_EQ(kb.KeyboardAppearance(), 1);
    kb.TypeText("Quarn");
    EXPECT_TRUE(kb.TypeKey("Escape"));
    EXPECT_TRUE(kb.WasCanceled());
    EXPECT_TRUE(KeyboardIsDone());
    // Escape brings back the text the keyboard was opened with and drops what was typed, yet the
    // input still counts as done.
    EXPECT_EQ(KeyboardGetText(), "Hi");
    EXPECT_FALSE(kb.TypeKey("Tab"));
}

TEST_F(HostKeyboardTest, MultiLineReturnIsANewLineAndBackspaceTakesWholeCharacters)
{
    // The second character takes two bytes, c3 a9. One Backspace must remove both, or a lone c3
    // would be left as broken UTF-8.
    KeyboardShow(0, true, true, false, false, "a\xc3\xa9", "");
    EXPECT_TRUE(kb.TypeKey("Backspace"));
    EXPECT_EQ(KeyboardGetText(), "a");
    kb.TypeKey("Return");
    EXPECT_TRUE(KeyboardIsActive());
    EXPECT_EQ(KeyboardGetText(), "a\n");
    kb.TypeKey("Backspace");
    kb.TypeKey("Backspace");
    // The text "a\n" is used up by two Backspaces; the third meets an empty text and must do
    // nothing.
    kb.TypeKey("Backspace");
    EXPECT_EQ(KeyboardGetText(), "");
}

TEST_F(HostKeyboardTest, InvalidUTF8IsReplacedPerByte)
{
    KeyboardShow(0, true, false, false, false, "", "");
    // ff can never occur in UTF-8, and c3 lacks the byte that should follow it. Each becomes its
    // own U+FFFD, encoded as ef bf bd.
    kb.TypeText(std::string("a\xff\xc3", 3));
    EXPECT_EQ(KeyboardGetText(), "a\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(HostLenientUTF8("\xed\xa0\x80"), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"); // a surrogate
    EXPECT_EQ(HostLenientUTF8("\xf0\x9f\x98\x80"), "\xf0\x9f\x98\x80");
}

TEST_F(HostKeyboardTest, DoneIsFalseBeforeAnyKeyboardAndANewShowEndsTheOldInput)
{
    EXPECT_FALSE(KeyboardIsDone());
    EXPECT_FALSE(KeyboardIsActive());
    std::vector<bool> shown;
    kb.SetShownListener([&](bool s) { shown.push_back(s); });
    KeyboardShow(0, true, false, false, false, "one", "");
    kb.TypeText("!");
    KeyboardShow(0, true, false, false, false, "two", "");
    // Opening the second keyboard first reports the end of the old one, hence the false between
    // the two trues.
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(KeyboardGetText(), "two");
    EXPECT_TRUE(KeyboardIsActive());
    EXPECT_FALSE(KeyboardIsDone());
    KeyboardHide();
    EXPECT_EQ(shown.back(), false);
    // The listener holds a reference to the local `shown`, so it must be gone before the test
    // returns and TearDown resets the keyboard.
    kb.SetShownListener(nullptr);
}

TEST_F(HostKeyboardTest, HidingTheInputOnlyForSingleLineTextLayouts)
{
    // The request is made once and outlasts the three shows. Whether it takes effect depends on
    // the current keyboard: layout 4 and multi-line input refuse it, while single-line layout 7
    // obeys.
    KeyboardSetInputHidden(true);
    KeyboardShow(4, true, false, false, false, "", "");
    EXPECT_FALSE(kb.IsInputHidden());
    KeyboardShow(0, true, true, false, false, "", "");
    EXPECT_FALSE(kb.IsInputHidden());
    KeyboardShow(7, true, false, false, false, "", "");
    EXPECT_TRUE(kb.IsInputHidden());
    KeyboardSetInputHidden(false);
    EXPECT_FALSE(kb.IsInputHidden());
}
