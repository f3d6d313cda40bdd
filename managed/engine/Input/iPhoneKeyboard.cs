using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The handle of the older on-screen keyboard: a plain class whose one field is the native
    /// keyboard record (0 for none). Nothing in this API makes a record yet; a handle frees the one
    /// it holds when destroyed or finalized.
    public class iPhoneKeyboard
    {
#pragma warning disable 0649
        internal IntPtr m_KeyboardWrapper;
#pragma warning restore 0649

        /// Frees the native record and clears the field; nothing without a record.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Destroy();

        ~iPhoneKeyboard()
        {
            Destroy();
        }
    }
}
