using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// Text or raw bytes loaded from the data files (script data of the game and the kits).
    public class TextAsset : Object
    {
        /// The content as UTF-8 text up to its first zero byte; empty when it is not valid UTF-8.
        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// A new array holding a copy of every content byte (empty, never null).
        public extern byte[] bytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The text.
        public override string ToString()
        {
            return text;
        }
    }
}
