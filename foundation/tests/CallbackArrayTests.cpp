#include <gtest/gtest.h>

#include <string>

#include "foundation/CallbackArray.h"

namespace
{
std::string g_Calls;
void A() { g_Calls += 'a'; }
void B() { g_Calls += 'b'; }
void C() { g_Calls += 'c'; }
}

TEST(CallbackArray, GlobalArraysStartEmpty)
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    for (int array = 0; array < kGlobalCallbackArrayCount; ++array)
        for (CallbackArray::Callback slot : callbacks[array].m_Slots)
            EXPECT_EQ(slot, nullptr);
}

TEST(CallbackArray, InvokesInSlotOrderAndIgnoresAFullArray)
{
    CallbackArray array = {};
    for (int i = 0; i < 5; ++i)
        array.Register(&A);
    array.Register(&B);
    array.Register(&C);  // the seventh: ignored
    g_Calls.clear();
    array.Invoke();
    EXPECT_EQ(g_Calls, "aaaaab");

    // Unregistering clears every slot holding the function; new ones fill the first empty slots.
    array.Unregister(&A);
    array.Register(&C);
    g_Calls.clear();
    array.Invoke();
    EXPECT_EQ(g_Calls, "cb");

    array.Unregister(&B);
    array.Unregister(&C);
    g_Calls.clear();
    array.Invoke();
    EXPECT_EQ(g_Calls, "");
}

TEST(CallbackArray, GlobalArraysAreSeparate)
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks[kGlobalCallbacksLevelLoaded].Register(&A);
    callbacks[kGlobalCallbacksLevelLoading].Register(&B);
    g_Calls.clear();
    callbacks[kGlobalCallbacksLevelLoading].Invoke();
    callbacks[kGlobalCallbacksLevelLoaded].Invoke();
    callbacks[kGlobalCallbacksEngineInitialized].Invoke();
    EXPECT_EQ(g_Calls, "ba");
    callbacks[kGlobalCallbacksLevelLoaded].Unregister(&A);
    callbacks[kGlobalCallbacksLevelLoading].Unregister(&B);
}
