/*
 * Checks how a command line is turned into a HostProcessOptions value. Each test gives
 * HostProcessInfo::ParseOptions an argument list that starts with the program name, a flag telling
 * whether there is a display, and the executable's path, then compares fields of the returned
 * options. Bad numeric input is expected back as text in the error field, which is empty after a
 * good parse. The longer tests are tables of cases run through one loop, and the last one compares
 * the help text with a list of switches kept by hand.
 */
#include <gtest/gtest.h>

#include "platform/app/HostProcess.h"

// Either condition is enough: a false display flag gives headless with no switch at all, and
// --headless wins even when the flag is true. The middle check shows that a plain start with a
// display stays windowed.
TEST(HostProcess, HeadlessWithoutDisplayOrWhenAsked)
{
    const std::string exe = "/opt/game/home/Quarn.app/Quarn";
    EXPECT_TRUE(HostProcessInfo::ParseOptions({"Quarn"}, false, exe).headless);
    EXPECT_FALSE(HostProcessInfo::ParseOptions({"Quarn"}, true, exe).headless);
    EXPECT_TRUE(HostProcessInfo::ParseOptions({"Quarn", "--headless"}, true, exe).headless);
}

TEST(HostProcess, HomeDefaultsToTheFolderHoldingTheBundle)
{
    // The default home drops the last two parts of this path, the executable and its Quarn.app
    // folder, which leaves /opt/game/home.
    const std::string exe = "/opt/game/home/Quarn.app/Quarn";
    EXPECT_EQ(HostProcessInfo::ParseOptions({"Quarn"}, true, exe).home, "/opt/game/home");
    // A given home is kept exactly as typed, trailing slash included, while the default above has
    // none.
    EXPECT_EQ(HostProcessInfo::ParseOptions({"Quarn", "--home", "/tmp/elsewhere/"}, true, exe).home, "/tmp/elsewhere/");
    // This one result also supplies the default values checked further down, so adding one of
    // those switches to its list would break those checks. The -batchmode argument must not
    // disturb the frame count read before it.
    const HostProcessOptions o = HostProcessInfo::ParseOptions({"Quarn", "--frames", "12", "-batchmode"}, true, exe);
    EXPECT_EQ(o.frameLimit, 12);
    // Frames out: off by default, every frame unless a positive step is given.
    EXPECT_EQ(o.framesOut, "");
    const HostProcessOptions out =
        HostProcessInfo::ParseOptions({"Quarn", "--frames-out", "/tmp/f", "--frame-every", "30"}, true, exe);
    EXPECT_EQ(out.framesOut, "/tmp/f");
    EXPECT_EQ(out.frameEvery, 30);
    // The particle tooling: no digest and the engine's workers by default; 0 workers is inline.
    EXPECT_EQ(o.particleDigest, 0);
    // The default lies outside the accepted 0 to 128, so it cannot be confused with a typed value
    // such as 0.
    EXPECT_EQ(o.jobWorkers, -1);
    const HostProcessOptions particles =
        HostProcessInfo::ParseOptions({"Quarn", "--particle-digest", "30", "--job-workers", "0"}, true, exe);
    EXPECT_EQ(particles.particleDigest, 30);
    EXPECT_EQ(particles.jobWorkers, 0);
    // The device keeps its render textures unless told otherwise.
    EXPECT_FALSE(o.noRenderTextures);
    EXPECT_TRUE(HostProcessInfo::ParseOptions({"Quarn", "--no-render-textures"}, true, exe).noRenderTextures);
    // The service stand-ins' chatter stays off the console unless asked for.
    EXPECT_FALSE(o.verbose);
    EXPECT_TRUE(HostProcessInfo::ParseOptions({"Quarn", "--frames", "3", "--verbose"}, true, exe).verbose);
    // The window's title: the plain name unless a scene's name is given.
    EXPECT_EQ(o.windowTitle, "");
    EXPECT_EQ(HostProcessInfo::ParseOptions({"Quarn", "--window-title", "tests/halo"}, true, exe).windowTitle,
              "tests/halo");
    // A trailing option without its value is ignored.
    EXPECT_EQ(HostProcessInfo::ParseOptions({"Quarn", "--home"}, true, exe).home, "/opt/game/home");
    // A text switch left without its value keeps its default here, whereas a bare --frames or
    // --stats-every is reported as an error in the next test.
    EXPECT_EQ(HostProcessInfo::ParseOptions({"Quarn", "--window-title"}, true, exe).windowTitle, "");
}

TEST(HostProcess, NumericSwitchesTakeOnlyWholeNumbersInTheirRange)
{
    const std::string exe = "/opt/game/home/Quarn.app/Quarn";
    // Button 0 is a real choice, which is why the default checked below is -1 and not 0.
    EXPECT_EQ(HostProcessInfo::ParseOptions({"Quarn", "--alert-button", "0"}, true, exe).alertButton, 0);
    EXPECT_EQ(HostProcessInfo::ParseOptions({"Quarn", "--alert-button", "12"}, true, exe).alertButton, 12);
    EXPECT_EQ(HostProcessInfo::ParseOptions({"Quarn"}, true, exe).alertButton, -1);
    // The largest 32-bit signed value is itself accepted; the larger numbers in the table must be
    // refused, not wrapped or clamped.
    EXPECT_EQ(HostProcessInfo::ParseOptions({"Quarn", "--frames", "2147483647"}, true, exe).frameLimit, 2147483647);
    EXPECT_EQ(HostProcessInfo::ParseOptions({"Quarn", "--job-workers", "128"}, true, exe).jobWorkers, 128);
    EXPECT_EQ(HostProcessInfo::ParseOptions({"Quarn", "--frames", "3"}, true, exe).error, "");
    // Rows leave out the program name, which the loop puts in front.
    struct Case
    {
        std::vector<std::string> arguments;
        const char* error;
    };
    // The whole argument has to be plain digits: a sign, a trailing space, an exponent, a hex
    // prefix or a leftover letter is refused, as in '1x'. Two lengths of overflow are tried, since
    // 99999999999 still fits in 64 bits and the 23-digit number does not. A value that is present
    // but bad gives "takes ... not", a missing one gives "needs". Because --stats-every must have
    // a value, it consumes even '-game-seed' and reports it.
    const Case cases[] = {
        {{"--frames", "-1"}, "--frames takes a whole number from 1 to 2147483647, not '-1'"},
        {{"--frames", "0"}, "--frames takes a whole number from 1 to 2147483647, not '0'"},
        {{"--frames", "99999999999"}, "--frames takes a whole number from 1 to 2147483647, not '99999999999'"},
        {{"--frames", "99999999999999999999999"},
         "--frames takes a whole number from 1 to 2147483647, not '99999999999999999999999'"},
        {{"--frames", "abc"}, "--frames takes a whole number from 1 to 2147483647, not 'abc'"},
        {{"--frames", "1e20"}, "--frames takes a whole number from 1 to 2147483647, not '1e20'"},
        {{"--frames", "12 "}, "--frames takes a whole number from 1 to 2147483647, not '12 '"},
        {{"--frames", "+5"}, "--frames takes a whole number from 1 to 2147483647, not '+5'"},
        {{"--frames", ""}, "--frames takes a whole number from 1 to 2147483647, not ''"},
        {{"--frames"}, "--frames needs a whole number from 1 to 2147483647"},
        {{"--frame-every", "0"}, "--frame-every takes a whole number from 1 to 2147483647, not '0'"},
        {{"--particle-digest", "-2"}, "--particle-digest takes a whole number from 0 to 2147483647, not '-2'"},
        {{"--cloth-digest", "0x10"}, "--cloth-digest takes a whole number from 0 to 2147483647, not '0x10'"},
        {{"--job-workers", "129"}, "--job-workers takes a whole number from 0 to 128, not '129'"},
        {{"--alert-button", "1x"}, "--alert-button takes a whole number from 0 to 999, not '1x'"},
        {{"--alert-button", "9999"}, "--alert-button takes a whole number from 0 to 999, not '9999'"},
        {{"--stats", "0"}, "--stats takes a whole number from 1 to 2147483647, not '0'"},
        {{"--stats", "-5"}, "--stats takes a whole number from 1 to 2147483647, not '-5'"},
        {{"--stats", "abc"}, "--stats takes a whole number from 1 to 2147483647, not 'abc'"},
        {{"--stats", "1.5", "--frames", "10"}, "--stats takes a whole number from 1 to 2147483647, not '1.5'"},
        {{"--stats-every"}, "--stats-every needs a whole number from 1 to 2147483647"},
        {{"--stats-every", "-game-seed"}, "--stats-every takes a whole number from 1 to 2147483647, not '-game-seed'"},
        // The first bad switch is the one named.
        {{"--frames", "x", "--frame-every", "y"}, "--frames takes a whole number from 1 to 2147483647, not 'x'"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> arguments = {"Quarn"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        // Indexing the first argument is valid because each row has at least one.
        EXPECT_EQ(HostProcessInfo::ParseOptions(arguments, true, exe).error, c.error) << c.arguments[0];
    }
}

// --stats takes its interval only when one follows: a switch after it is the next switch, so
// "--stats --frames 10" is the default interval and ten frames.
TEST(HostProcess, StatsIntervalIsOptional)
{
    const std::string exe = "/opt/game/home/Quarn.app/Quarn";
    // A 0 in either field means the switch was not given; it cannot come from the command line, as
    // both switches start at 1.
    struct Case
    {
        std::vector<std::string> arguments;
        int statsEvery;
        int frameLimit;
    };
    // A bare --stats gives 60, whether it stands last or before another switch. With "--stats
    // -game-seed 7" the 7 is not picked up as the interval, yet '-5' in the previous test counts
    // as a bad value, so a leading dash alone does not make a switch. Both spellings set the same
    // field and the later one wins: 5 and then 7 gives 7.
    const Case cases[] = {
        {{}, 0, 0},
        {{"--stats"}, 60, 0},
        {{"--stats", "30"}, 30, 0},
        {{"--stats", "--frames", "10"}, 60, 10},
        {{"--frames", "10", "--stats"}, 60, 10},
        {{"--stats", "-game-seed", "7"}, 60, 0},
        {{"--stats-every", "15", "--frames", "45"}, 15, 45},
        {{"--stats", "5", "--stats-every", "7"}, 7, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> arguments = {"Quarn"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const HostProcessOptions o = HostProcessInfo::ParseOptions(arguments, true, exe);
        // The first row has no arguments, so it needs a substitute label instead of element 0.
        const std::string shown = c.arguments.empty() ? std::string("(none)") : c.arguments[0];
        // Catches a following switch being mistaken for a malformed interval.
        EXPECT_EQ(o.error, "") << shown;
        EXPECT_EQ(o.statsEvery, c.statsEvery) << shown;
        EXPECT_EQ(o.frameLimit, c.frameLimit) << shown;
    }
}

TEST(HostProcess, HelpIsAskedInEachSpellingAndItsListNamesEverySwitch)
{
    const std::string exe = "/opt/game/home/Quarn.app/Quarn";
    for (const char* spelling : {"--help", "-help", "-h"})
        EXPECT_TRUE(HostProcessInfo::ParseOptions({"Quarn", spelling}, true, exe).help) << spelling;
    EXPECT_FALSE(HostProcessInfo::ParseOptions({"Quarn", "--headless"}, true, exe).help);
    // Every switch the host takes is in the list --help prints.
    const std::string usage = HostProcessInfo::UsageText();
    // This list is written out by hand, so a new switch is covered only once its name is added
    // here.
    for (const char* name : {"--headless", "--home", "--window-title", "--input", "--alert-button", "--frames-out",
                             "--frame-every", "--particle-digest", "--cloth-digest", "--job-workers",
                             "--no-render-textures", "--verbose", "--frame-steps", "--frames", "--stats-every",
                             "--stats", "--help"})
        EXPECT_NE(std::string::npos, usage.find(name)) << name;
}
