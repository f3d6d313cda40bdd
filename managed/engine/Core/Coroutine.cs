using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The handle of a running coroutine, made only by the engine, yielded by scripts to wait for
    /// it. Its one field holds the native coroutine record (0 when there is none).
    public sealed class Coroutine
    {
#pragma warning disable 0649
        internal IntPtr m_Ptr;
#pragma warning restore 0649

        private Coroutine()
        {
        }

        // Hands the record back to the engine once; a handle without a record does nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void ReleaseCoroutine();

        ~Coroutine()
        {
            ReleaseCoroutine();
        }
    }
}
