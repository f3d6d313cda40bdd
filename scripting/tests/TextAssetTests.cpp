/*
 * Checks which bytes a TextAsset stores for valid, invalid and forced text. A table of cases runs
 * through SetScript on one asset, each case replacing the text before it, and the two other
 * setters are then compared on the same invalid input.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/TextAsset.h"
#include "scripting/tests/ScriptingTestEnvironment.h"

namespace
{
std::string StoredBytes(const EngineString& text)
{
    // Built from pointer and length, so that a zero byte inside the text does not end the
    // comparison early.
    return std::string(text.data(), text.size());
}
}

TEST(TextAsset, SetScriptKeepsValidTextAndDropsHighBytesOfInvalidText)
{
    struct Case
    {
        std::string text;
        bool force;
        std::string stored;
    };
    const Case cases[] = {
        {"caf\xE9", false, "caf"},        // a cut sequence
        {"caf\xE9", true, "caf\xE9"},     // force keeps every byte
        {"caf\xC3\xA9", false, "caf\xC3\xA9"},
        {std::string("a\0\xE9", 3), false, std::string("a\0\xE9", 3)},  // checked up to the zero only
        {"\x7F", false, "\x7F"},          // valid: kept, although 127 is dropped from invalid text
        {"x\x7F\xFFy", false, "xy"},      // invalid: 127 to 255 go
        {"\xC0\xAF", false, ""},          // overlong
        {"\xED\xA0\x80", false, ""},      // surrogate
        {"\xF4\x90\x80\x80", false, ""},  // above U+10FFFF
        {"\xF0\x9F\x98\x80", false, "\xF0\x9F\x98\x80"},
        {"", false, ""},
    };
    TextAsset* asset = static_cast<TextAsset*>(NewTestObject(TextAsset::kClassID));
    ASSERT_NE(asset, nullptr);
    for (const Case& c : cases)
    {
        // The result is true even when bytes were dropped, so it does not tell a caller that the
        // text was changed.
        EXPECT_TRUE(asset->SetScript(EngineString(c.text.data(), c.text.size()), c.force));
        EXPECT_EQ(StoredBytes(asset->GetScript()), c.stored) << "\"" << c.text << "\" force " << c.force;
    }
    EXPECT_TRUE(asset->SetScriptText(EngineString("caf\xE9")));
    EXPECT_EQ(StoredBytes(asset->GetScript()), "caf");
    // This setter skips the check: the four bytes that SetScriptText cut to three are stored
    // whole.
    asset->SetScriptDirect(EngineString("caf\xE9"));
    EXPECT_EQ(StoredBytes(asset->GetScript()), "caf\xE9");
    EXPECT_TRUE(asset->GetScriptClassName().empty());
    DeleteObject(asset);
}
