using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// How a texture is sampled between texels.
    public enum FilterMode
    {
        Point = 0,
        Bilinear = 1,
        Trilinear = 2,
    }

    /// What texture coordinates outside 0..1 read.
    public enum TextureWrapMode
    {
        Repeat = 0,
        Clamp = 1,
    }

    /// The engine's texture format numbers.
    public enum TextureFormat
    {
        Alpha8 = 1,
        ARGB4444 = 2,
        RGB24 = 3,
        RGBA32 = 4,
        ARGB32 = 5,
        RGB565 = 7,
        DXT1 = 10,
        DXT5 = 12,
        RGBA4444 = 13,
        PVRTC_RGB2 = 30,
        PVRTC_RGBA2 = 31,
        PVRTC_RGB4 = 32,
        PVRTC_RGBA4 = 33,
        ETC_RGB4 = 34,
        ATC_RGB4 = 35,
        ATC_RGBA8 = 36,
        BGRA32 = 37,
        ETC2_RGB = 45,
        ETC2_RGBA1 = 46,
        ETC2_RGBA8 = 47,
    }

    /// The base of every texture: size and sampler settings of the engine texture behind it.
    public class Texture : Object
    {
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
