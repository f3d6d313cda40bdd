using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// One screen of the device: its surface size and buffers, and a way to ask for a rendering
    /// resolution. The engine rebuilds the list whenever screens come and go (RecreateDisplayList)
    /// and then raises displaysUpdated (FireDisplaysUpdated). Until the first rebuild the list holds
    /// one placeholder display with a null screen. Every property asks the engine anew.
    public sealed class Display
    {
        internal IntPtr nativeDisplay;

        /// Every screen of the device, the main one first; replaced whenever screens come and go.
        public static Display[] displays = new Display[] { new Display() };

        private static Display _mainDisplay = displays[0];

        /// The handler of displaysUpdated.
        public delegate void DisplaysUpdatedDelegate();

        private static DisplaysUpdatedDelegate onDisplaysUpdated = null;

        internal Display()
        {
            nativeDisplay = IntPtr.Zero;
        }

        internal Display(IntPtr nativeDisplay)
        {
            this.nativeDisplay = nativeDisplay;
        }

        /// Raised after the engine rebuilt the displays list.
        public static event DisplaysUpdatedDelegate displaysUpdated
        {
            [MethodImpl(MethodImplOptions.Synchronized)]
            add { onDisplaysUpdated = (DisplaysUpdatedDelegate)Delegate.Combine(onDisplaysUpdated, value); }
            [MethodImpl(MethodImplOptions.Synchronized)]
            remove { onDisplaysUpdated = (DisplaysUpdatedDelegate)Delegate.Remove(onDisplaysUpdated, value); }
        }

        /// The width the screen renders at, in pixels; in this player always the surface width (0
        /// without the shell's display table).
        public int renderingWidth
        {
            get
            {
                int w = 0, h = 0;
                GetRenderingExtImpl(nativeDisplay, out w, out h);
                return w;
            }
        }

        /// The height the screen renders at, in pixels; in this player always the surface height (0
        /// without the shell's display table).
        public int renderingHeight
        {
            get
            {
                int w = 0, h = 0;
                GetRenderingExtImpl(nativeDisplay, out w, out h);
                return h;
            }
        }

        /// The width of the screen's surface, in pixels (0 without the shell's display table).
        public int systemWidth
        {
            get
            {
                int w = 0, h = 0;
                GetSystemExtImpl(nativeDisplay, out w, out h);
                return w;
            }
        }

        /// The height of the screen's surface, in pixels (0 without the shell's display table).
        public int systemHeight
        {
            get
            {
                int w = 0, h = 0;
                GetSystemExtImpl(nativeDisplay, out w, out h);
                return h;
            }
        }

        /// The native colour buffer of the screen's surface.
        public RenderBuffer colorBuffer
        {
            get
            {
                RenderBuffer color = new RenderBuffer(), depth = new RenderBuffer();
                GetRenderingBuffersImpl(nativeDisplay, out color, out depth);
                return color;
            }
        }

        /// The native depth buffer of the screen's surface.
        public RenderBuffer depthBuffer
        {
            get
            {
                RenderBuffer color = new RenderBuffer(), depth = new RenderBuffer();
                GetRenderingBuffersImpl(nativeDisplay, out color, out depth);
                return depth;
            }
        }

        /// Asks for a rendering resolution: for the main screen, that full-screen resolution from
        /// the screen manager; any other screen renders at that size.
        public void SetRenderingResolution(int w, int h)
        {
            SetRenderingResolutionImpl(nativeDisplay, w, h);
        }

        /// The main screen: the first of the list.
        public static Display main
        {
            get { return _mainDisplay; }
        }

        // Called by the engine with every available screen in the platform's order. The new list is
        // stored before it is filled; an empty one raises IndexOutOfRangeException when the main
        // display is taken from it.
        private static void RecreateDisplayList(IntPtr[] nativeDisplay)
        {
            displays = new Display[nativeDisplay.Length];
            for (int i = 0; i < nativeDisplay.Length; ++i)
                displays[i] = new Display(nativeDisplay[i]);
            _mainDisplay = displays[0];
        }

        // Handler exceptions reach the caller.
        private static void FireDisplaysUpdated()
        {
            if (onDisplaysUpdated != null)
                onDisplaysUpdated();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void GetSystemExtImpl(IntPtr nativeDisplay, out int w, out int h);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void GetRenderingExtImpl(IntPtr nativeDisplay, out int w, out int h);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void GetRenderingBuffersImpl(IntPtr nativeDisplay, out RenderBuffer color, out RenderBuffer depth);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void SetRenderingResolutionImpl(IntPtr nativeDisplay, int w, int h);
    }
}
