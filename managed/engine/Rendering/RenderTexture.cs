using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A texture cameras render into; scripts read its size.
    public sealed class RenderTexture : Texture
    {
        /// The texture's width in pixels.
        public override int width
        {
            get { return Internal_GetWidth(this); }
        }

        /// The texture's height in pixels.
        public override int height
        {
            get { return Internal_GetHeight(this); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetWidth(RenderTexture mono);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetHeight(RenderTexture mono);
    }
}
