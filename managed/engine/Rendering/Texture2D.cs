using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A 2D texture scripts create, fill, upload, read back, encode and load images into.
    public class Texture2D : Texture
    {
        /// ARGB32 with mipmaps.
        public Texture2D(int width, int height)
        {
            Internal_Create(this, width, height, TextureFormat.ARGB32, true, false, IntPtr.Zero);
        }

        /// A new texture of that size and format, with or without mipmaps.
        public Texture2D(int width, int height, TextureFormat format, bool mipmap)
        {
            Internal_Create(this, width, height, format, mipmap, false, IntPtr.Zero);
        }

        /// SetPixels of the whole first mip level.
        public void SetPixels(Color[] colors)
        {
            SetPixels(colors, 0);
        }

        /// The whole mip level: its size is the texture's shifted by the level, at least 1.
        public void SetPixels(Color[] colors, int miplevel)
        {
            int w = width >> miplevel;
            if (w < 1)
                w = 1;
            int h = height >> miplevel;
            if (h < 1)
                h = 1;
            SetPixels(0, 0, w, h, colors, miplevel);
        }

        /// Sets the block of texels at (x, y) of the mip level from colors, row by row; Apply uploads them.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetPixels(int x, int y, int blockWidth, int blockHeight, Color[] colors, int miplevel);

        /// Recalculates the mipmaps and stays readable.
        public void Apply()
        {
            Apply(true, false);
        }

        /// Uploads the changed texels to the graphics device, recalculating the mipmaps when asked.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Apply(bool updateMipmaps, bool makeNoLongerReadable);

        /// Replaces the texture with a PNG or JPEG image and uploads it; false (and an 8 x 8 placeholder) when the data is neither.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool LoadImage(byte[] data);

        /// The texture as a PNG file's bytes.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern byte[] EncodeToPNG();

        /// Always recalculates the mipmaps.
        public void ReadPixels(Rect source, int destX, int destY)
        {
            INTERNAL_CALL_ReadPixels(this, ref source, destX, destY, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Create(Texture2D mono, int width, int height, TextureFormat format,
                                                   bool mipmap, bool linear, IntPtr nativeTex);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_ReadPixels(Texture2D self, ref Rect source, int destX, int destY,
                                                            bool recalculateMipMaps);
    }
}
