#include <gtest/gtest.h>

#include <string>

#include "foundation/RuntimeCallbacks.h"

namespace
{
std::string g_Trace;

void InitA() { g_Trace += "+A"; }
void CleanupA() { g_Trace += "-A"; }
void InitB() { g_Trace += "+B"; }
void CleanupB() { g_Trace += "-B"; }
void InitLate() { g_Trace += "+L"; }
void InitRegistering()
{
    g_Trace += "+R";
    RegisterRuntimeCallbacks(0, InitLate, nullptr, -100);
}

// Registered from static initialisers, as units do; B comes first in the table, A sorts first.
int s_B = RegisterRuntimeCallbacks(7, InitB, CleanupB, 20);
int s_A = RegisterRuntimeCallbacks(8, InitA, CleanupA, 10);
int s_R = RegisterRuntimeCallbacks(9, InitRegistering, nullptr, 30);
int s_None = RegisterRuntimeCallbacks(10, nullptr, nullptr, 5);
}

TEST(RuntimeCallbacks, RegistrationReturnsTheToken)
{
    EXPECT_EQ(s_B, 7);
    EXPECT_EQ(s_A, 8);
    EXPECT_EQ(s_R, 9);
    EXPECT_EQ(s_None, 10);
}

TEST(RuntimeCallbacks, InitRunsByOrderAndCleanupRunsBackwards)
{
    g_Trace.clear();
    RunRuntimeInitCallbacks();
    // Other units' callbacks run too; ours appear in order, and the entry registered by an init
    // function runs in the same pass, after it.
    size_t a = g_Trace.find("+A"), b = g_Trace.find("+B"), r = g_Trace.find("+R"), late = g_Trace.find("+L");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(late, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_LT(b, r);
    EXPECT_LT(r, late);

    g_Trace.clear();
    RunRuntimeCleanupCallbacks();
    EXPECT_EQ(g_Trace, "-B-A");
}
