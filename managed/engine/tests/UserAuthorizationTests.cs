// Application's user-authorization requests and the asynchronous-operation handles they return.
using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine.Tests
{
    public class UserAuthorizationTests
    {
        const string AlreadyPending = "A RequestUserAuthorization is already pending.";

        [Test]
        public void GrantedCapabilitiesAnswerAtOnce()
        {
            Native.ResetUserAuthorization();
            foreach (UserAuthorization mode in new[] { UserAuthorization.Camera, UserAuthorization.Microphone, UserAuthorization.Camera | UserAuthorization.Microphone, (UserAuthorization)0 })
            {
                Check.True(Application.HasUserAuthorization(mode), "granted " + mode);
                Check.True(Application.RequestUserAuthorization(mode) != null, "an operation for " + mode);
                Check.Equal(0, Application.GetUserAuthorizationRequestMode(), "no request opened for " + mode);
            }
        }

        [Test]
        public void ARequestStaysOpenUntilAnswered()
        {
            Native.ResetUserAuthorization();
            UserAuthorization other = (UserAuthorization)4;
            Check.True(Application.RequestUserAuthorization(other) != null, "operation of the request");
            Check.Equal(4, Application.GetUserAuthorizationRequestMode(), "request open");
            Check.False(Application.HasUserAuthorization(other), "not granted yet");

            AsyncOperation second = null;
            CapturedLog log = CapturedLog.Of(() => second = Application.RequestUserAuthorization((UserAuthorization)8));
            Check.True(log.Only(AlreadyPending), "second request logged");
            Check.True(second != null, "second request gets a finished operation");
            Check.Equal(4, Application.GetUserAuthorizationRequestMode(), "first request unchanged");

            Application.ReplyToUserAuthorizationRequest(false);
            Check.Equal(0, Application.GetUserAuthorizationRequestMode(), "refusal closes the request");
            Check.False(Application.HasUserAuthorization(other), "refusal grants nothing");

            Application.RequestUserAuthorization(other);
            Application.ReplyToUserAuthorizationRequest(true, true);
            Check.True(Application.HasUserAuthorization(other), "granted");
            Check.True(Application.HasUserAuthorization(other | UserAuthorization.Camera), "granted with the others");

            // With nothing open a reply adds nothing.
            Application.ReplyToUserAuthorizationRequest(true);
            Check.False(Application.HasUserAuthorization((UserAuthorization)16), "no bits from a reply without request");
            Native.ResetUserAuthorization();
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static void RequestAndDropTheHandle()
        {
            Application.RequestUserAuthorization((UserAuthorization)4);
        }

        [Test]
        public void ADroppedHandleGivesItsReferenceBackOnce()
        {
            Native.ResetUserAuthorization();
            RequestAndDropTheHandle();
            Check.Equal(2, Native.PendingAuthorizationRetainCount(), "the handle's and the manager's references");
            for (int i = 0; i < 3 && Native.PendingAuthorizationRetainCount() != 1; i++)
            {
                GC.Collect();
                GC.WaitForPendingFinalizers();
            }
            Check.Equal(1, Native.PendingAuthorizationRetainCount(), "the finalizer released the handle's reference once");
            Native.ResetUserAuthorization();
            Check.Equal(0, Native.PendingAuthorizationRetainCount(), "request closed");
        }

        [Test]
        public void AScriptMadeHandleRaisesOnReleaseAndFinalizesQuietly()
        {
            // Made by a script, not by the engine: no native operation behind it.
            AsyncOperation empty = new AsyncOperation();
            var destroy = typeof(AsyncOperation).GetMethod("InternalDestroy", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance);
            var thrown = Check.Throws<System.Reflection.TargetInvocationException>(() => destroy.Invoke(empty, null), "release without operation");
            Check.True(thrown.InnerException is NullReferenceException, "a null reference");
            // Its finalizer has nothing to give back and raises nothing.
            empty = null;
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }
    }
}
