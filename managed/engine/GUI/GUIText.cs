using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A text shown flat over the camera's image (class ID 132).
    public sealed class GUIText : GUIElement
    {
        /// Null gives an empty text.
        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The element's own instance of its material (or of the built-in font's).
        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
