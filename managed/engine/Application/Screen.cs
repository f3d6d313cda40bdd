using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The screen: its size and orientation, and requests of a resolution or full-screen mode,
    /// which the screen applies later.
    public sealed class Screen
    {
        /// Asks for a screen resolution and full-screen mode, which the screen applies later.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetResolution(int width, int height, bool fullscreen, int preferredRefreshRate);

        /// No preferred refresh rate (0).
        public static void SetResolution(int width, int height, bool fullscreen)
        {
            SetResolution(width, height, fullscreen, 0);
        }

        /// The screen's width in pixels.
        public static extern int width
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The screen's height in pixels.
        public static extern int height
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// A request only when the state changes.
        public static extern bool fullScreen
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The screen's current orientation.
        public static extern ScreenOrientation orientation
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
