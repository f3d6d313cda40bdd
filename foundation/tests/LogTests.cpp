#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "foundation/Log.h"

namespace
{
struct Captured
{
    int type;
    std::string format;
    std::string text;
};
std::vector<Captured> g_Captured;

int CaptureHook(int type, const char* format, va_list args)
{
    char buffer[4096];
    vsnprintf(buffer, sizeof(buffer), format, args);
    g_Captured.push_back({type, format, buffer});
    return 0;
}

class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Captured.clear();
        SetConsolePrintHook(CaptureHook);
    }
    void TearDown() override
    {
        SetConsolePrintHook(nullptr);
        SetLogCallback(nullptr, false);
    }
};
}

TEST_F(LogTest, MessageLineCarriesFileAndLine)
{
    LogMessage("Foo", 0, "", 12, kLogModeError, 0, 0);
    ASSERT_EQ(g_Captured.size(), 1u);
    EXPECT_EQ(g_Captured[0].text, "Foo\n \n(Filename:  Line: 12)\n\n");
    EXPECT_EQ(g_Captured[0].format, "%s \n(Filename: %s Line: %li)\n\n");
}
