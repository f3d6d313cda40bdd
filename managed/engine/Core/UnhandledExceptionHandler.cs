using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    // Registers the engine's reaction to exceptions that no managed code catches. The scripting
    // host calls RegisterUECatcher by name once the script assemblies are loaded.
    internal class UnhandledExceptionHandler
    {
        private static void RegisterUECatcher()
        {
            AppDomain.CurrentDomain.UnhandledException += new UnhandledExceptionEventHandler(HandleUnhandledException);
        }

        // On the main thread: logs the exception with its trace and ends the process with a
        // non-zero status. On any other thread: returns, and the runtime's own handling goes on.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void HandleUnhandledException(object sender, object args);
    }
}
