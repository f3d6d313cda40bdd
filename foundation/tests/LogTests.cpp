/*
 * Checks the path of a log message to the console and to an optional callback, along with console
 * printing, its hook, and the macros that log a failure or a failed assert. ConsoleCapture records
 * what reaches the console, and the callbacks append to g_Callbacks. The callback and the print
 * hook are global settings, so the fixture or the test that sets one also removes it. Tests that
 * log from a worker join it before they read the records, which have no lock.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/Log.h"
#include "foundation/tests/ConsoleCapture.h"

namespace
{
// Holds copies of the strings, so a record can be read after the callback's arguments are gone.
struct CallbackRecord
{
    std::string message;
    std::string stackTrace;
    int type;
};
// Global because the callbacks are plain functions and cannot carry state of their own.
std::vector<CallbackRecord> g_Callbacks;

void RecordingCallback(const char* message, const char* stackTrace, int type)
{
    g_Callbacks.push_back({message, stackTrace, type});
}

// Logs again from inside the log: the inner message must be dropped.
void ReentrantCallback(const char* message, const char* stackTrace, int type)
{
    // Recorded before logging again, so an inner message that got through would show up as a
    // second record.
    g_Callbacks.push_back({message, stackTrace, type});
    LogMessage("inner", 0, "", 1, kLogModeError, 0, 0);
}

// The capture is a member, so it exists before SetUp and is destroyed after TearDown has removed
// the callback.
class LogTest : public ::testing::Test
{
protected:
    void SetUp() override { g_Callbacks.clear(); }
    void TearDown() override { SetLogCallback(nullptr, false); }
    ConsoleCapture capture;
};
}

TEST_F(LogTest, MessageLineCarriesEmptyFileAndLine)
{
    LogMessage("Foo", 0, "", 12, kLogModeError, 0, 0);
    ASSERT_EQ(capture.size(), 1u);
    // The message gets a line break before it goes into the format, hence the line holding a
    // single space. The two spaces after "Filename:" surround the empty file name.
    EXPECT_EQ(capture.entries()[0].text, "Foo\n \n(Filename:  Line: 12)\n\n");
    EXPECT_EQ(capture.entries()[0].format, "%s \n(Filename: %s Line: %li)\n\n");
    EXPECT_EQ(capture.entries()[0].type, kConsoleError);
}

TEST_F(LogTest, ErrorNumberSelectsErrorForm)
{
    // The nonzero second argument, 5, is what adds the "Error: 5" part. With 0 the shorter form is
    // used.
    LogMessage("Bar", 5, "src/file.cpp", 7, kLogModeWarning, 0, 0);
    ASSERT_EQ(capture.size(), 1u);
    EXPECT_EQ(capture.entries()[0].text, "Bar\n \n(Error: 5 Filename: src/file.cpp Line: 7)\n\n");
    EXPECT_EQ(capture.entries()[0].format, "%s \n(Error: %li Filename: %s Line: %li)\n\n");
}

TEST_F(LogTest, ModeMapsToLogAndConsoleTypes)
{
    // The two types are derived from the mode separately and may disagree: mode 0 gives a plain
    // log for the callback but an error on the console.
    struct Case
    {
        int mode;
        LogType logType;
        ConsoleType consoleType;
    };
    const Case cases[] = {
        {kLogModeError, kLogTypeError, kConsoleError},
        {kLogModeAssert, kLogTypeAssert, kConsoleAssert},
        {kLogModeLog, kLogTypeLog, kConsoleLog},
        {kLogModeWarning, kLogTypeWarning, kConsoleWarning},
        {kLogModeError2, kLogTypeError, kConsoleError},
        {kLogModeFatalReport, kLogTypeError, kConsoleError},
        {kLogModeScriptingLog, kLogTypeError, kConsoleLog},  // bit 0x40 is in the error mask
        {kLogModeScriptClassLog, kLogTypeError, kConsoleLog},  // so is bit 0x800
        {kLogModeException, kLogTypeException, kConsoleError},
        {kLogModeNotAttached, kLogTypeError, kConsoleError},
        {kLogModeScriptError, kLogTypeError, kConsoleError},
        {kLogModeScriptWarning, kLogTypeWarning, kConsoleWarning},
        {kLogModeScriptLog, kLogTypeLog, kConsoleLog},
        {0, kLogTypeLog, kConsoleError},
    };
    SetLogCallback(RecordingCallback, false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << c.mode);
        EXPECT_EQ(LogTypeFromMode(c.mode), c.logType);
        EXPECT_EQ(ConsoleTypeFromMode(c.mode), c.consoleType);

        // Both records are emptied for each case, or the checks for exactly one entry would fail
        // from the second case on.
        capture.clear();
        g_Callbacks.clear();
        LogMessage("m", 0, "", 1, c.mode, 0, 0);
        ASSERT_EQ(capture.size(), 1u);
        EXPECT_EQ(capture.entries()[0].type, c.consoleType);
        ASSERT_EQ(g_Callbacks.size(), 1u);
        EXPECT_EQ(g_Callbacks[0].type, c.logType);
    }
}

TEST_F(LogTest, ScriptCallbackGetsMessageAndEmptyStackTrace)
{
    SetLogCallback(RecordingCallback, false);
    LogMessage("hello", 0, "", 3, kLogModeScriptWarning, 0, 0);
    ASSERT_EQ(g_Callbacks.size(), 1u);
    EXPECT_EQ(g_Callbacks[0].message, "hello");
    EXPECT_EQ(g_Callbacks[0].stackTrace, "");
    EXPECT_EQ(g_Callbacks[0].type, kLogTypeWarning);
    // A callback does not replace the console output: the message goes to both.
    EXPECT_EQ(capture.Count(ConsoleCapture::LogLine("hello", 3)), 1u);

    // A null callback switches the calls off, so the count below stays at 1.
    SetLogCallback(nullptr, false);
    LogMessage("after", 0, "", 4, kLogModeLog, 0, 0);
    EXPECT_EQ(g_Callbacks.size(), 1u);
}

TEST_F(LogTest, WorkerThreadReachesCallbackOnlyWithAllThreadsFlag)
{
    SetLogCallback(RecordingCallback, false);
    std::thread([] { LogMessage("worker", 0, "", 9, kLogModeLog, 0, 0); }).join();
    // Without the flag only the callback is skipped. The worker's message still reaches the
    // console.
    EXPECT_TRUE(g_Callbacks.empty());
    EXPECT_EQ(capture.Count(ConsoleCapture::LogLine("worker", 9)), 1u);

    SetLogCallback(RecordingCallback, true);
    std::thread([] { LogMessage("worker", 0, "", 9, kLogModeLog, 0, 0); }).join();
    ASSERT_EQ(g_Callbacks.size(), 1u);
    EXPECT_EQ(g_Callbacks[0].message, "worker");
}

TEST_F(LogTest, MessageLoggedFromInsideTheLogIsDropped)
{
    SetLogCallback(ReentrantCallback, false);
    LogMessage("outer", 0, "", 2, kLogModeError, 0, 0);
    ASSERT_EQ(g_Callbacks.size(), 1u);
    EXPECT_EQ(g_Callbacks[0].message, "outer");
    // The inner message is missing from the console too, not only from the callback.
    EXPECT_EQ(capture.size(), 1u);
    EXPECT_EQ(capture.Count(ConsoleCapture::LogLine("outer", 2)), 1u);

    // The guard is released afterwards: the next message gets through.
    SetLogCallback(nullptr, false);
    LogMessage("next", 0, "", 3, kLogModeError, 0, 0);
    EXPECT_EQ(capture.Count(ConsoleCapture::LogLine("next", 3)), 1u);
}

TEST_F(LogTest, PrintConsoleUsesTypeFive)
{
    PrintConsole("%d-%s", 42, "x");
    ASSERT_EQ(capture.size(), 1u);
    EXPECT_EQ(capture.entries()[0].type, kConsolePlain);
    // The text is only the expanded format, without the file and line part that LogMessage adds.
    EXPECT_EQ(capture.entries()[0].text, "42-x");
}

namespace
{
int g_HookCalls = 0;
// Returning 1 lets the print go on to standard output after the hook has seen it.
int PassThroughHook(int, const char*, va_list)
{
    ++g_HookCalls;
    return 1;
}
// The 7 stands for a result other than 1, which ends the print after the hook.
int SwallowingHook(int, const char*, va_list)
{
    ++g_HookCalls;
    return 7;
}
}

TEST(LogConsole, HookResultOneAlsoWritesStandardOutput)
{
    g_HookCalls = 0;
    SetConsolePrintHook(PassThroughHook);
    testing::internal::CaptureStdout();
    PrintConsole("visible %d\n", 1);
    std::string out = testing::internal::GetCapturedStdout();
    // Removed before the checks, so that later prints no longer go through the test's hook.
    SetConsolePrintHook(nullptr);
    EXPECT_EQ(g_HookCalls, 1);
    EXPECT_EQ(out, "visible 1\n");
}

TEST(LogConsole, OtherHookResultEndsTheCall)
{
    g_HookCalls = 0;
    SetConsolePrintHook(SwallowingHook);
    testing::internal::CaptureStdout();
    PrintConsole("hidden\n");
    std::string out = testing::internal::GetCapturedStdout();
    SetConsolePrintHook(nullptr);
    // The hook did run, so the empty output comes from its result and not from a print that never
    // happened.
    EXPECT_EQ(g_HookCalls, 1);
    EXPECT_EQ(out, "");
}

TEST_F(LogTest, PrintConsoleLinesSplitsAtBreaksAndLength)
{
    struct Case
    {
        const char* text;
        int maxLength;
        std::vector<std::string> lines;
    };
    // Must outlive the table, which keeps only a raw pointer to its characters.
    const std::string longLine(1500, 'z');
    // Empty lines are dropped, and a break right after a full piece, as in "ab\ncd" with length 2,
    // adds no empty one. A length of -1 still cuts at 1023 characters, so 1500 become 1023 + 477.
    const Case cases[] = {
        {"\n\nab\r\ncd", -1, {"ab\n", "cd\n"}},
        {"abcde", 2, {"ab\n", "cd\n", "e\n"}},
        {"ab\ncd", 2, {"ab\n", "cd\n"}},
        {"", -1, {}},
        {"\r\n", -1, {}},
        {longLine.c_str(), -1, {std::string(1023, 'z') + "\n", std::string(477, 'z') + "\n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        capture.clear();
        PrintConsoleLines(c.text, c.maxLength);
        std::vector<std::string> printed;
        for (const auto& e : capture.entries())
        {
            // The line is passed as an argument, so percent signs in the text are not read as
            // format codes.
            EXPECT_EQ(e.format, "%s\n");
            printed.push_back(e.text);
        }
        EXPECT_EQ(printed, c.lines);
    }
}

// ----- The two error families

namespace
{
int FailIfNegative(int value)
{
    // The 146 is logged as the line number in place of the real source line, and the last argument
    // is the value returned.
    QUARN_FAIL_RETURN_IF(value < 0, "value must not be negative", 146, -1);
    return value * 2;
}

void RejectNull(const int* pointer, int& calls)
{
    // Without a fourth argument the macro returns nothing, which suits a void function.
    QUARN_FAIL_RETURN_IF(pointer == nullptr, "pointer is null", 12);
    ++calls;
}
}

TEST(LogFailReturn, LogsTheFixedTextOnceAndReturnsTheFailureValue)
{
    ConsoleCapture capture;
    EXPECT_EQ(FailIfNegative(4), 8);
    EXPECT_EQ(capture.size(), 0u);
    EXPECT_EQ(FailIfNegative(-4), -1);
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{ConsoleCapture::LogLine("value must not be negative", 146)});
    EXPECT_EQ(capture.entries()[0].type, kConsoleError);

    capture.clear();
    int calls = 0;
    const int value = 1;
    RejectNull(nullptr, calls);
    RejectNull(&value, calls);
    // The null call returned before the increment, so only the second call was counted.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(capture.LoggedOnly("pointer is null"));
}

TEST(LogAssert, HoldingConditionIsEvaluatedOnceAndLogsNothing)
{
    ConsoleCapture capture;
    int evaluations = 0;
    // The condition has a side effect on purpose: a macro that evaluated it twice would leave 2,
    // and one that skipped it 0.
    QUARN_ASSERT(++evaluations == 1);
    EXPECT_EQ(evaluations, 1);
    EXPECT_EQ(capture.size(), 0u);
}

// The test executables' handler turns a failed assert into a failure of the running test, after
// the assert message was logged with the file and line.
TEST(LogAssert, FailedAssertFailsTheRunningTest)
{
    ConsoleCapture capture;
    // Intercepts the expected failure, so this test passes only if the assert reported one
    // containing this text.
    EXPECT_NONFATAL_FAILURE(QUARN_ASSERT(1 + 1 == 3), "Assertion failed: 1 + 1 == 3");
    EXPECT_NONFATAL_FAILURE(QUARN_ASSERT_MSG(false, "the table is not sorted"),
                            "Assertion failed: the table is not sorted");
    ASSERT_EQ(capture.size(), 2u);
    EXPECT_EQ(capture.entries()[0].type, kConsoleAssert);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The path and line that follow are not fixed here.
    EXPECT_EQ(capture.entries()[0].text.rfind("Assertion failed: 1 + 1 == 3\n \n(Filename: ", 0), 0u)
        << capture.entries()[0].text;
    EXPECT_NE(capture.entries()[0].text.find("LogTests.cpp Line: "), std::string::npos) << capture.entries()[0].text;
}

// Without a handler a failed assert ends the process.
TEST(LogAssertDeathTest, FailedAssertWithoutAHandlerAborts)
{
    // This style runs the test program again for the child instead of continuing from a bare fork,
    // which matters if other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child process, so the handler is removed there and stays in place
    // for the remaining tests.
    EXPECT_DEATH(
        {
            SetAssertHandler(nullptr);
            QUARN_ASSERT(false);
        },
        "Assertion failed: false");
}
