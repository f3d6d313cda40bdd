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

        protected NativeReference()
        {
        }

        public override bool Equals(object o)
        {
            return (o as NativeReference) == this;
        }

        public override int GetHashCode()
        {
            return unchecked((int)nativePointer.ToInt64());
        }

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

        public static bool operator !=(NativeReference x, NativeReference y)
        {
            return !(x == y);
        }

        public static implicit operator bool(NativeReference exists)
        {
            return exists != null;
        }
    }
}
