// Texture2D from scripts: creation, pixel writes by mip level, readability and image round trips.
namespace QuarnEngine.Tests
{
    public class TextureTests
    {
        static Color[] Fill(int count, Color c)
        {
            Color[] colors = new Color[count];
            for (int i = 0; i < count; ++i)
                colors[i] = c;
            return colors;
        }

        // The four bytes of each texel of a level (ARGB32: alpha, red, green, blue).
        static string Texels(byte[] level)
        {
            string[] texels = new string[level.Length / 4];
            for (int i = 0; i < texels.Length; ++i)
                texels[i] = level[4 * i] + "," + level[4 * i + 1] + "," + level[4 * i + 2] + "," + level[4 * i + 3];
            return string.Join(" ", texels);
        }

        [Test]
        public void NewTextureIsARGB32WithMipmaps()
        {
            Texture2D texture = new Texture2D(4, 4);
            Check.Equal(4, texture.width, "width");
            Check.Equal(4, texture.height, "height");
            int[] formatAndMips = Native.TextureFormatAndMips(texture);
            Check.Equal((int)TextureFormat.ARGB32, formatAndMips[0], "ARGB32");
            Check.Equal(3, formatAndMips[1], "mip levels 4 x 4, 2 x 2 and 1 x 1");
            // Mip level 2 (1 x 1) exists only with mipmaps; one colour fills it.
            CapturedLog log = CapturedLog.Of(() => texture.SetPixels(Fill(1, new Color(1, 0, 0, 1)), 2));
            Check.Equal(0, log.Texts.Length, "level 2 written without a message");
            Check.Equal("255,255,0,0", Texels(Native.TextureLevelBytes(texture, 2)), "level 2 red");
            // ARGB32 keeps alpha: the PNG is RGBA (colour type 6 at byte 25).
            texture.SetPixels(Fill(16, new Color(1, 0, 0, 0.5f)));
            byte[] png = texture.EncodeToPNG();
            Check.True(png != null && png.Length > 26, "encoded");
            Check.Equal((byte)6, png[25], "RGBA PNG");
            Check.Throws<QuarnException>(() => new Texture2D(-1, 4), "a negative width");
        }

        [Test]
        public void SetPixelsAtAMipLevelWritesThatLevel()
        {
            Texture2D texture = new Texture2D(4, 2);
            // 2 >> 2 is 0, raised to 1: a single colour is enough for level 2, and eight for level 0.
            CapturedLog log = CapturedLog.Of(() =>
            {
                texture.SetPixels(Fill(1, new Color(0, 1, 0, 1)), 2);
                texture.SetPixels(Fill(8, new Color(0, 0, 1, 1)), 0);
            });
            Check.Equal(0, log.Texts.Length, "both levels written without a message");
            Check.Equal("255,0,255,0", Texels(Native.TextureLevelBytes(texture, 2)), "level 2: one green texel");
            string blue = "255,0,0,255";
            Check.Equal(string.Join(" ", new string[] { blue, blue, blue, blue, blue, blue, blue, blue }),
                        Texels(Native.TextureLevelBytes(texture, 0)), "level 0: eight blue texels");
            texture.Apply();
            Check.True(texture.EncodeToPNG() != null, "still readable after Apply()");
        }

        [Test]
        public void NonReadableTexturesRefusePixelAccessButLoadImages()
        {
            Texture2D source = new Texture2D(2, 2, TextureFormat.RGB24, false);
            source.SetPixels(Fill(4, new Color(1, 1, 1, 1)));
            byte[] png = source.EncodeToPNG();

            Texture2D texture = new Texture2D(2, 2);
            texture.name = "Locked";
            texture.Apply(false, true);
            QuarnException e = Check.Throws<QuarnException>(() => texture.SetPixels(Fill(4, new Color())), "SetPixels");
            Check.True(e.Message.Contains("'Locked' is not readable"), "names the texture: " + e.Message);
            Check.Throws<QuarnException>(() => texture.EncodeToPNG(), "EncodeToPNG");
            Check.True(texture.LoadImage(png), "LoadImage is not checked");
            Check.False(new Texture2D(2, 2).LoadImage(new byte[] { 1, 2, 3 }), "three bytes are no image");
        }
    }
}
