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

        [Test]
        public void NewTextureIsARGB32WithMipmaps()
        {
            Texture2D texture = new Texture2D(4, 4);
            Check.Equal(4, texture.width, "width");
            Check.Equal(4, texture.height, "height");
            // Mip level 2 (1 x 1) exists only with mipmaps; one colour fills it.
            texture.SetPixels(Fill(1, new Color(1, 0, 0, 1)), 2);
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
            texture.SetPixels(Fill(1, new Color(0, 1, 0, 1)), 2);
            texture.SetPixels(Fill(8, new Color(0, 0, 1, 1)), 0);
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
