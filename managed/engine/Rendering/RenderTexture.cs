using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A texture cameras render into; scripts read its size.
    public sealed class RenderTexture : Texture
    {
        /// A new render texture of 256 x 256 pixels with a depth buffer; its surfaces are made when
        /// it is first rendered into.
        public RenderTexture()
        {
            Internal_Create(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Create(RenderTexture mono);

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
