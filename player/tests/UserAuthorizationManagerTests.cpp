/*
 * Plays the one who answers an authorization request, so the test decides when the reply comes and
 * what it says. One test follows a single request through its refusal and a stray second reply;
 * the other puts a second request on top of an open one. Retain counts are checked along with the
 * mode bits, because the caller has to release each operation it was given.
 */
#include <gtest/gtest.h>

#include "foundation/tests/ConsoleCapture.h"
#include "player/UserAuthorizationManager.h"

namespace
{
int g_Cleanups = 0;
void CountCleanup(void*)
{
    ++g_Cleanups;
}
void NeverCalled(Object*, void*)
{
    ADD_FAILURE() << "no target: the callback is not called";
}
}

TEST(UserAuthorizationManager, ReplyCompletesTheOpenRequestsOperationOnce)
{
    UserAuthorizationManager manager;
    AsyncOperation* operation = manager.RequestUserAuthorization(4);
    ASSERT_NE(operation, nullptr);
    EXPECT_FALSE(operation->IsDone());
    // One reference is the caller's; the other goes when the reply arrives.
    EXPECT_EQ(2, operation->GetRetainCount());
    // A waiting coroutine's registration; its clean-up runs when the request completes.
    g_Cleanups = 0;
    operation->SetCoroutineCallback(&NeverCalled, nullptr, nullptr, &CountCleanup);

    manager.ReplyToUserAuthorizationRequest(false);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1, g_Cleanups);
    EXPECT_EQ(1, operation->GetRetainCount());
    EXPECT_FALSE(manager.HasPendingRequest());
    EXPECT_FALSE(manager.HasUserAuthorization(4));
    // With no request open this reply does nothing, even though it grants: mode 4 is not added and
    // the clean-up does not run again.
    manager.ReplyToUserAuthorizationRequest(true);
    EXPECT_EQ(1, g_Cleanups);
    EXPECT_EQ(3, manager.GetAuthorizedMode());
    operation->Release();
}

TEST(UserAuthorizationManager, ASecondRequestIsLoggedAndAnsweredAtOnce)
{
    UserAuthorizationManager manager;
    AsyncOperation* open = manager.RequestUserAuthorization(12);
    ConsoleCapture log;
    AsyncOperation* second = manager.RequestUserAuthorization(1);
    EXPECT_TRUE(log.LoggedOnly("A RequestUserAuthorization is already pending."));
    EXPECT_TRUE(second->IsDone());
    EXPECT_EQ(1, second->GetRetainCount());
    EXPECT_EQ(12, manager.GetRequestedMode());
    EXPECT_EQ(open, manager.GetPendingOperation());
    second->Release();

    manager.ReplyToUserAuthorizationRequest(true);
    // The granted bits join the 3 seen above after a refusal: 3 | 12 = 15. The second request's
    // mode 1 never replaced the 12.
    EXPECT_EQ(15, manager.GetAuthorizedMode());
    EXPECT_EQ(0, manager.GetRequestedMode());
    open->Release();
}
