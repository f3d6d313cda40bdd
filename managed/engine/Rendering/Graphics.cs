using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The argument record of Graphics.DrawTexture.
    public struct InternalDrawTextureArguments
    {
        /// The screen rectangle to fill, in pixels, y down.
        public Rect screenRect;
        /// The texture drawn (null: logged, nothing is drawn).
        public Texture texture;
        /// The part of the texture drawn, in texture coordinates (0..1).
        public Rect sourceRect;
        /// Pixels of the left edge kept unscaled in a nine-slice (0: none).
        public int leftBorder;
        /// Pixels of the right edge kept unscaled in a nine-slice (0: none).
        public int rightBorder;
        /// Pixels of the top edge kept unscaled in a nine-slice (0: none).
        public int topBorder;
        /// Pixels of the bottom edge kept unscaled in a nine-slice (0: none).
        public int bottomBorder;
        /// The tint multiplied into the texture.
        public Color32 color;
        /// The material drawn with (null: the GUI texture material).
        public Material mat;
    }

    /// Drawing from scripts: one textured screen rectangle (the GUI texture drawing).
    public sealed class Graphics
    {
        /// Draws the textured screen rectangle the arguments describe, at once, through the dynamic
        /// vertex buffer.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DrawTexture(ref InternalDrawTextureArguments args);
    }
}
