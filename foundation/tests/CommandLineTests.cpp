#include <gtest/gtest.h>

#include "foundation/CommandLine.h"

TEST(CommandLine, SwitchesMatchWithALeadingDashInAnyCase)
{
    const char* argv[] = {"Quarn", "-BatchMode", "-LOGFILE", "out.txt", "batchmode"};
    SetupCommandLine(5, argv);
    EXPECT_TRUE(HasCommandLineArgument("batchmode"));
    EXPECT_TRUE(HasCommandLineArgument("BATCHMODE"));
    EXPECT_TRUE(HasCommandLineArgument("logFile"));
    EXPECT_FALSE(HasCommandLineArgument("out.txt"));
    EXPECT_FALSE(HasCommandLineArgument("batch"));
    EXPECT_FALSE(HasCommandLineArgument("Quarn"));
}

TEST(CommandLine, ValuesRunUpToTheNextSwitch)
{
    const char* argv[] = {"Quarn", "-x", "1", "2", "-y", "3", "-x", "9"};
    SetupCommandLine(8, argv);
    EXPECT_EQ((std::vector<EngineString>{"1", "2"}), GetValuesForCommandLineArgument("x"));
    EXPECT_EQ((std::vector<EngineString>{"3"}), GetValuesForCommandLineArgument("Y"));
    EXPECT_EQ("1", GetFirstValueForCommandLineArgument("x"));
    EXPECT_TRUE(GetValuesForCommandLineArgument("z").empty());
    EXPECT_EQ("", GetFirstValueForCommandLineArgument("z"));

    const char* last[] = {"Quarn", "-home"};
    SetupCommandLine(2, last);
    EXPECT_TRUE(GetValuesForCommandLineArgument("home").empty());
    EXPECT_EQ("", GetFirstValueForCommandLineArgument("home"));
}

TEST(CommandLine, BatchModeOrAutomatedEndTheInteractiveSession)
{
    struct Case
    {
        std::vector<const char*> argv;
        bool interactive;
    };
    const Case cases[] = {
        {{"Quarn"}, true},
        {{"Quarn", "-BATCHMODE"}, false},
        {{"Quarn", "-automated"}, false},
        {{"Quarn", "-Automated", "-batchmode"}, false},
        {{"Quarn", "batchmode", "automated"}, true},
        {{"Quarn", "--batchmode"}, true},
    };
    for (const Case& c : cases)
    {
        SetupCommandLine((int)c.argv.size(), c.argv.data());
        EXPECT_EQ(c.interactive, IsInteractiveSession()) << c.argv.back();
    }
    SetupCommandLine(0, nullptr);
    EXPECT_TRUE(IsInteractiveSession());
    EXPECT_FALSE(HasCommandLineArgument("batchmode"));
}
