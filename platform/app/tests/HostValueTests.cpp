/*
 * Checks how loosely typed setting values convert to bool, int and double, and how settings text
 * and files become dictionaries of such values. Most tests run a table of inputs through one
 * conversion and name the failing entry in the message. Bad input is expected to give a defined
 * result: a zero, a limit, a skipped line or an emptied dictionary, depending on the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/app/HostValue.h"

TEST(HostValue, StringConversionsFollowThePlatformRules)
{
    struct Case
    {
        const char* text;
        bool boolValue;
        int intValue;
    };
    // The two conversions read the text independently: "YES" is true but has no digits, so its int
    // is 0. Leading spaces and a sign are accepted and trailing text is ignored, so "-7x" gives
    // true and -7, while "+0" gives false and 0.
    const Case cases[] = {
        {"YES", true, 0},  {"yes", true, 0},   {"true", true, 0},  {"  T", true, 0}, {"NO", false, 0},
        {"0", false, 0},   {"1", true, 1},     {"-7x", true, -7},  {"+0", false, 0}, {"", false, 0},
        {"42 cats", true, 42}, {"  9", true, 9}, {"false", false, 0},
    };
    for (const Case& c : cases)
    {
        HostValue v(c.text);
        EXPECT_EQ(v.BoolValue(), c.boolValue) << c.text;
        EXPECT_EQ(v.IntValue(), c.intValue) << c.text;
    }
    EXPECT_TRUE(HostValue(2.5).BoolValue());
    EXPECT_EQ(HostValue(2.5).IntValue(), 2);
    EXPECT_FALSE(HostValue().BoolValue());
    // The start value of -1.0 is a marker: a refused GetNumber must leave its output untouched.
    // Bools and text are refused even when the text looks numeric, such as "1.9".
    double number = -1.0;
    EXPECT_FALSE(HostValue(true).GetNumber(&number));
    EXPECT_FALSE(HostValue("1.9").GetNumber(&number));
    EXPECT_EQ(number, -1.0);
    EXPECT_TRUE(HostValue(1.9).GetNumber(&number));
    EXPECT_EQ(number, 1.9);
    // Looking up a key in a nil value gives nil again, so nested lookups need no check at each
    // level.
    EXPECT_TRUE(HostValue()["anything"].IsNil());
}

TEST(HostValue, ConfigTextGivesTypedEntriesAndSkipsNoise)
{
    const HostDictionary d = ParseHostConfigText("# comment\n"
                                                 "UIStatusBarHidden = false\n"
                                                 "\n"
                                                 "Quarn_LoadingActivityIndicatorStyle = 2\n"
                                                 "UIStatusBarStyle = UIStatusBarStyleBlackOpaque\n"
                                                 "languages = [pt-BR, en]\n"
                                                 "no equals sign here\n"
                                                 " = value without key\n"
                                                 "spaced key   =   spaced value  \n"
                                                 "CFBundleVersion = \"1.10\"\n");
    // Ten lines go in and six entries come out: the comment, the blank line, the line without an
    // equals sign and the line with an empty key are dropped without failing the parse.
    ASSERT_EQ(d.size(), 6u);
    // Quotes force text and are not part of the value. A number here would lose the final zero of
    // "1.10".
    EXPECT_EQ(d.at("CFBundleVersion").String(), "1.10");
    // An unquoted false becomes a typed value that counts as a number, not the text "false".
    EXPECT_TRUE(d.at("UIStatusBarHidden").IsNumber());
    EXPECT_FALSE(d.at("UIStatusBarHidden").BoolValue());
    EXPECT_EQ(d.at("Quarn_LoadingActivityIndicatorStyle").IntValue(), 2);
    EXPECT_EQ(d.at("UIStatusBarStyle").String(), "UIStatusBarStyleBlackOpaque");
    ASSERT_EQ(d.at("languages").Array().size(), 2u);
    EXPECT_EQ(d.at("languages").Array()[0].String(), "pt-BR");
    // Spaces around the key and the value are trimmed, while the one inside each stays.
    EXPECT_EQ(d.at("spaced key").String(), "spaced value");

    // The dictionary starts with an entry to show that a failed read empties it, so a caller
    // cannot mistake old settings for new ones.
    HostDictionary missing{{"stale", HostValue(1)}};
    EXPECT_FALSE(ReadHostConfigFile("/nonexistent/Info.cfg", missing));
    EXPECT_TRUE(missing.empty());
}

// Numbers past the integer range (a Device.cfg's "userInterfaceIdiom = 1e30") saturate instead of
// converting out of range; NaN gives 0.
TEST(HostValue, IntValueSaturatesOutOfRangeNumbers)
{
    const int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
    struct Case
    {
        HostValue value;
        int expected;
        const char* what;
    };
    // Doubles are cut toward zero, so -7.9 gives -7, and 2147483647.5 is already past the largest
    // int and saturates. Text follows the same limits: "2147483648" is one too many and gives
    // 2147483647.
    const Case cases[] = {
        {HostValue(1e30), most, "1e30"},
        {HostValue(-1e30), least, "-1e30"},
        {HostValue(std::numeric_limits<double>::infinity()), most, "inf"},
        {HostValue(-std::numeric_limits<double>::infinity()), least, "-inf"},
        {HostValue(std::nan("")), 0, "NaN"},
        {HostValue(2147483647.5), most, "just past the largest"},
        {HostValue(-7.9), -7, "a small negative"},
        {HostValue("99999999999999999999"), most, "a long text"},
        {HostValue("-99999999999"), least, "a long negative text"},
        {HostValue("2147483648"), most, "one past the largest as text"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.IntValue(), c.expected) << c.what;
}

TEST(HostValue, ASettingsFileThatIsNotARegularFileIsIgnoredAtOnce)
{
    // A named pipe as Device.cfg or Info.cfg would block the start in open(); a link to /dev/zero
    // would never end.
    char pattern[] = "/tmp/quarn_config_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string pipe = folder + "/Device.cfg", zero = folder + "/Info.cfg";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    // The symlink is reported as "a device", which means the check looks at the link's target and
    // not at the link itself. The folder made above serves as the third case.
    const struct
    {
        std::string path, line;
    } cases[] = {
        {pipe, "host: " + pipe + " is a named pipe, not a settings file; it is ignored\n"},
        {zero, "host: " + zero + " is a device, not a settings file; it is ignored\n"},
        {folder, "host: " + folder + " is a folder, not a settings file; it is ignored\n"},
    };
    // One 20-second limit covers all three reads; a blocked open or an endless read ends the
    // process instead of hanging the run.
    alarm(20);
    for (const auto& c : cases)
    {
        HostDictionary out{{"stale", HostValue(1)}};
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ReadHostConfigFile(c.path, out)) << c.path;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        EXPECT_TRUE(out.empty());
    }
    alarm(0);
    // Removing the folder deletes the pipe and the link themselves; rm does not follow the link to
    // /dev/zero.
    ASSERT_EQ(std::system(("rm -rf '" + folder + "'").c_str()), 0);
}
