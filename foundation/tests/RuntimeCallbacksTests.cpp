#include <gtest/gtest.h>

#include <string>

#include "foundation/RuntimeCallbacks.h"
#include "foundation/tests/FreshProcess.h"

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
    QUARN_TEST_IN_A_FRESH_PROCESS();
    g_Trace.clear();
    EXPECT_FALSE(RuntimeCallbacksHaveRun());
    RunRuntimeInitCallbacks();
    EXPECT_TRUE(RuntimeCallbacksHaveRun());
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
    EXPECT_FALSE(RuntimeCallbacksHaveRun());
}

namespace
{
std::string g_EqualTrace;
template <int N>
void InitEqual()
{
    g_EqualTrace += std::to_string(N) + ",";
}
// More equal-order entries than a small-range insertion sort covers, so an unstable sort would
// shuffle them.
int s_Equal[] = {
    RegisterRuntimeCallbacks(0, InitEqual<0>, nullptr, 0),   RegisterRuntimeCallbacks(0, InitEqual<1>, nullptr, 0),
    RegisterRuntimeCallbacks(0, InitEqual<2>, nullptr, 0),   RegisterRuntimeCallbacks(0, InitEqual<3>, nullptr, 0),
    RegisterRuntimeCallbacks(0, InitEqual<4>, nullptr, 0),   RegisterRuntimeCallbacks(0, InitEqual<5>, nullptr, 0),
    RegisterRuntimeCallbacks(0, InitEqual<6>, nullptr, 0),   RegisterRuntimeCallbacks(0, InitEqual<7>, nullptr, 0),
    RegisterRuntimeCallbacks(0, InitEqual<8>, nullptr, 0),   RegisterRuntimeCallbacks(0, InitEqual<9>, nullptr, 0),
    RegisterRuntimeCallbacks(0, InitEqual<10>, nullptr, 0),  RegisterRuntimeCallbacks(0, InitEqual<11>, nullptr, 0),
    RegisterRuntimeCallbacks(0, InitEqual<12>, nullptr, 0),  RegisterRuntimeCallbacks(0, InitEqual<13>, nullptr, 0),
    RegisterRuntimeCallbacks(0, InitEqual<14>, nullptr, 0),  RegisterRuntimeCallbacks(0, InitEqual<15>, nullptr, 0),
    RegisterRuntimeCallbacks(0, InitEqual<16>, nullptr, 0),  RegisterRuntimeCallbacks(0, InitEqual<17>, nullptr, 0),
    RegisterRuntimeCallbacks(0, InitEqual<18>, nullptr, 0),  RegisterRuntimeCallbacks(0, InitEqual<19>, nullptr, 0),
};
}

TEST(RuntimeCallbacks, EqualOrdersRunInRegistrationOrder)
{
    g_EqualTrace.clear();
    RunRuntimeInitCallbacks();
    EXPECT_EQ(g_EqualTrace, "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,");
    // Every start is paired with a stop, as in the engine: the other units' init callbacks made
    // their runtime state (the common-string table among it) and their cleanups free it.
    RunRuntimeCleanupCallbacks();
}
