using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The handle of work the engine finishes later (a level loaded in the background, a
    /// user-authorization request). A coroutine yields it to wait until the work is done. Handles
    /// are made by the engine, which stores the native operation's address without running the
    /// constructor; the handle owns one reference of that operation and gives it back when it is
    /// finalized (the engine's own holders keep the work going).
    public class AsyncOperation
    {
        // The native operation (0 for none). The engine reads and writes it by name.
        internal IntPtr m_Ptr;

        /// A handle without work behind it; the engine makes the real ones.
        public AsyncOperation()
        {
        }

        // Releases the handle's reference; raises NullReferenceException for a handle without an
        // operation.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InternalDestroy();

        // A handle made by a script holds no operation: there is nothing to give back (and an
        // exception must not escape on the finalizer thread).
        ~AsyncOperation()
        {
            if (m_Ptr != IntPtr.Zero)
                InternalDestroy();
        }
    }
}
