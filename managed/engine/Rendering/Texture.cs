using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// How a texture is sampled between texels.
    public enum FilterMode
    {
        /// The nearest texel, blocky up close.
        Point = 0,
        /// A blend of the four nearest texels.
        Bilinear = 1,
        /// Bilinear, also blended between mipmap levels.
        Trilinear = 2,
    }

    /// What texture coordinates outside 0..1 read.
    public enum TextureWrapMode
    {
        /// The texture tiles.
        Repeat = 0,
        /// The edge texels stretch on.
        Clamp = 1,
    }

    /// The engine's texture format numbers.
    public enum TextureFormat
    {
        /// Alpha only, 8 bits.
        Alpha8 = 1,
        /// Alpha, red, green and blue at 4 bits each.
        ARGB4444 = 2,
        /// Red, green and blue at 8 bits each.
        RGB24 = 3,
        /// Red, green, blue and alpha at 8 bits each.
        RGBA32 = 4,
        /// Alpha, red, green and blue at 8 bits each.
        ARGB32 = 5,
        /// Red at 5, green at 6 and blue at 5 bits.
        RGB565 = 7,
        /// DXT1 block compression, colour only.
        DXT1 = 10,
        /// DXT5 block compression, with alpha.
        DXT5 = 12,
        /// Red, green, blue and alpha at 4 bits each.
        RGBA4444 = 13,
        /// PVRTC compression at 2 bits a pixel, colour only.
        PVRTC_RGB2 = 30,
        /// PVRTC compression at 2 bits a pixel, with alpha.
        PVRTC_RGBA2 = 31,
        /// PVRTC compression at 4 bits a pixel, colour only.
        PVRTC_RGB4 = 32,
        /// PVRTC compression at 4 bits a pixel, with alpha.
        PVRTC_RGBA4 = 33,
        /// ETC1 compression at 4 bits a pixel, colour only.
        ETC_RGB4 = 34,
        /// ATC compression at 4 bits a pixel, colour only.
        ATC_RGB4 = 35,
        /// ATC compression at 8 bits a pixel, with alpha.
        ATC_RGBA8 = 36,
        /// Blue, green, red and alpha at 8 bits each.
        BGRA32 = 37,
        /// ETC2 compression, colour only.
        ETC2_RGB = 45,
        /// ETC2 compression with a one-bit alpha.
        ETC2_RGBA1 = 46,
        /// ETC2 compression with an 8-bit alpha.
        ETC2_RGBA8 = 47,
    }

    /// The base of every texture: size and sampler settings of the engine texture behind it.
    public class Texture : Object
    {
        /// For the texture classes only: the engine makes the texture behind a handle.
        protected Texture()
        {
        }

        /// The width in texels.
        public virtual int width
        {
            get { return Internal_GetWidth(this); }
        }

        /// The height in texels.
        public virtual int height
        {
            get { return Internal_GetHeight(this); }
        }

        /// How the texture is sampled between texels.
        public extern FilterMode filterMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// What coordinates outside 0..1 read.
        public extern TextureWrapMode wrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetWidth(Texture t);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetHeight(Texture t);
    }
}
