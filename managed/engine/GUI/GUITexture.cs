using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A texture drawn into a screen rectangle over the camera's image (class ID 131).
    public sealed class GUITexture : GUIElement
    {
        /// The tint the texture is drawn with (0.5 grey with alpha 0.5 until set).
        public Color color
        {
            get
            {
                Color value;
                INTERNAL_get_color(out value);
                return value;
            }
            set { INTERNAL_set_color(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_color(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_color(ref Color value);

        /// Null removes the texture.
        public extern Texture texture
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
