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

        public static Display[] displays = new Display[] { new Display() };

        private static Display _mainDisplay = displays[0];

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

        public static event DisplaysUpdatedDelegate displaysUpdated
        {
            [MethodImpl(MethodImplOptions.Synchronized)]
            add { onDisplaysUpdated = (DisplaysUpdatedDelegate)Delegate.Combine(onDisplaysUpdated, value); }
            [MethodImpl(MethodImplOptions.Synchronized)]
            remove { onDisplaysUpdated = (DisplaysUpdatedDelegate)Delegate.Remove(onDisplaysUpdated, value); }
        }

        public int renderingWidth
        {
            get
            {
                int w = 0, h = 0;
                GetRenderingExtImpl(nativeDisplay, out w, out h);
                return w;
            }
        }

        public int renderingHeight
        {
            get
            {
                int w = 0, h = 0;
                GetRenderingExtImpl(nativeDisplay, out w, out h);
                return h;
            }
        }

        public int systemWidth
        {
            get
            {
                int w = 0, h = 0;
                GetSystemExtImpl(nativeDisplay, out w, out h);
                return w;
            }
        }

        public int systemHeight
        {
            get
            {
                int w = 0, h = 0;
                GetSystemExtImpl(nativeDisplay, out w, out h);
                return h;
            }
        }

        public RenderBuffer colorBuffer
        {
            get
            {
                RenderBuffer color = new RenderBuffer(), depth = new RenderBuffer();
                GetRenderingBuffersImpl(nativeDisplay, out color, out depth);
                return color;
            }
        }

        public RenderBuffer depthBuffer
        {
            get
            {
                RenderBuffer color = new RenderBuffer(), depth = new RenderBuffer();
                GetRenderingBuffersImpl(nativeDisplay, out color, out depth);
                return depth;
            }
        }

        public void SetRenderingResolution(int w, int h)
        {
            SetRenderingResolutionImpl(nativeDisplay, w, h);
        }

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
