// The game's layout values, published once per scene start by ScreenSetup. The game is laid out in
// pixels of a 640 x 1136 portrait reference screen; unitsPerPixel turns those into world units.
public static class Layout
{
    public const float ReferenceWidth = 640f;
    public const float ReferenceHeight = 1136f;
    // Screens whose long side over short side reaches this count as tall (4:3 included).
    public const float TallAspect = 1.3313334f;

    public static int fpsFrameRate = 60;
    public static int frameRate = 60;
    public static float viewHalfWidth;
    public static float viewHalfHeight;
    public static float pixelsPerUnit;
    public static float unitsPerPixel;
    public static float radToDeg = 57.29578f;
}
