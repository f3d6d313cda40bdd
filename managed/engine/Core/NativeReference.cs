using System;

namespace QuarnEngine
{
    /// The base of managed references to native engine data that is not an engine object (animation
    /// states, ...). The native side sets the pointer and clears it when the data goes; a reference
    /// with pointer zero equals null and is false in a condition. Two references to the same
    /// native data are equal.
    public class NativeReference
    {
#pragma warning disable 0649
        internal IntPtr nativePointer;
#pragma warning restore 0649

        /// A reference with pointer zero, until the native side sets it.
        protected NativeReference()
        {
        }

        /// True when the other object is a NativeReference to the same native data; null, or an
        /// object of another type, equals a reference whose pointer is zero.
        public override bool Equals(object o)
        {
            return (o as NativeReference) == this;
        }

        /// The native pointer's low 32 bits.
        public override int GetHashCode()
        {
            return unchecked((int)nativePointer.ToInt64());
        }

        /// True when both point at the same native data; null and a reference with pointer zero are
        /// equal.
        public static bool operator ==(NativeReference x, NativeReference y)
        {
            object xo = x;
            object yo = y;
            if (yo == null && xo == null)
                return true;
            if (yo != null)
                return y.nativePointer == (xo != null ? x.nativePointer : IntPtr.Zero);
            return x.nativePointer == IntPtr.Zero;
        }

        /// False when both point at the same native data.
        public static bool operator !=(NativeReference x, NativeReference y)
        {
            return !(x == y);
        }

        /// True when the reference is not null and its native data is still there.
        public static implicit operator bool(NativeReference exists)
        {
            return exists != null;
        }
    }
}
