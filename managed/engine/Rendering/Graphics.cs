using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The argument record of Graphics.DrawTexture.
    public struct InternalDrawTextureArguments
    {
        public Rect screenRect;
        public Texture texture;
        public Rect sourceRect;
        public int leftBorder;
        public int rightBorder;
        public int topBorder;
        public int bottomBorder;
        public Color32 color;
        public Material mat;
    }

    /// Drawing from scripts: one textured screen rectangle (the GUI texture drawing).
    public sealed class Graphics
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DrawTexture(ref InternalDrawTextureArguments args);
    }
}
