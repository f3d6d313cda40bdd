#include <gtest/gtest.h>

#include <string>

#include "foundation/RuntimeCallbacks.h"

namespace
{
std::string g_Calls;

template <char Name>
void Init()
{
    g_Calls += Name;
}

template <char Name>
void Cleanup()
{
    g_Calls += (char)(Name - 'a' + 'A');
}

void InitRegisteringAnother()
{
    g_Calls += 'r';
    RegisterRuntimeCallbacks(0, &Init<'z'>, &Cleanup<'z'>, 5);
}
}

TEST(RuntimeCallbacks, StartRunsByOrderThenRegistrationAndStopRunsInReverse)
{
    EXPECT_EQ(RegisterRuntimeCallbacks(7, &Init<'b'>, &Cleanup<'b'>, 0), 7);
    RegisterRuntimeCallbacks(0, &Init<'d'>, &Cleanup<'d'>, 2);
    RegisterRuntimeCallbacks(0, &Init<'c'>, &Cleanup<'c'>, 0);
    RegisterRuntimeCallbacks(0, &Init<'a'>, &Cleanup<'a'>, -1);
    RegisterRuntimeCallbacks(0, nullptr, &Cleanup<'e'>, 0);
    RegisterRuntimeCallbacks(0, &Init<'f'>, nullptr, 0);

    // The engine's own registrations run too; only the test's letters are kept.
    g_Calls.clear();
    RunRuntimeInitCallbacks();
    std::string starts;
    for (char c : g_Calls)
        if (c >= 'a' && c <= 'f')
            starts += c;
    EXPECT_EQ(starts, "abcfd");

    g_Calls.clear();
    RunRuntimeCleanupCallbacks();
    std::string stops;
    for (char c : g_Calls)
        if (c >= 'A' && c <= 'F')
            stops += c;
    EXPECT_EQ(stops, "DECBA");
}

TEST(RuntimeCallbacks, AnEntryRegisteredByAStartCallbackRunsInTheSamePass)
{
    RegisterRuntimeCallbacks(0, &InitRegisteringAnother, nullptr, 1);
    RegisterRuntimeCallbacks(0, &Init<'y'>, nullptr, 3);
    g_Calls.clear();
    RunRuntimeInitCallbacks();
    std::string mine;
    for (char c : g_Calls)
        if (c == 'r' || c == 'y' || c == 'z')
            mine += c;
    EXPECT_EQ(mine, "ryz");

    g_Calls.clear();
    RunRuntimeCleanupCallbacks();
    EXPECT_NE(g_Calls.find('Z'), std::string::npos);
}
