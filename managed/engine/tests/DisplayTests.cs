// Display: the engine-built display list, the main display, the displays-updated event and the
// surface queries (against the test host's display manager double).
using System;
using System.Reflection;

namespace QuarnEngine.Tests
{
    public class DisplayTests
    {
        static readonly MethodInfo Recreate = typeof(Display).GetMethod("RecreateDisplayList", BindingFlags.NonPublic | BindingFlags.Static);
        static readonly MethodInfo Fire = typeof(Display).GetMethod("FireDisplaysUpdated", BindingFlags.NonPublic | BindingFlags.Static);

        static void RecreateDisplayList(params IntPtr[] screens)
        {
            try
            {
                Recreate.Invoke(null, new object[] { screens });
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        static FieldInfo PointerField = typeof(Display).GetField("nativeDisplay", BindingFlags.NonPublic | BindingFlags.Instance);
        static FieldInfo BufferField = typeof(RenderBuffer).GetField("m_BufferPtr", BindingFlags.NonPublic | BindingFlags.Instance);

        [Test]
        public void DisplayListFollowsTheEngine()
        {
            // Nothing else rebuilds the list: it still holds the placeholder.
            Check.Equal(1, Display.displays.Length, "one placeholder display at first");
            Check.Equal(IntPtr.Zero, PointerField.GetValue(Display.main), "with a null screen");
            Check.True(Display.main == Display.displays[0], "which is the main display");
            try
            {
                RecreateDisplayList((IntPtr)3, (IntPtr)4);
                Check.Equal(2, Display.displays.Length, "one display per screen");
                Check.True(Display.main == Display.displays[0], "the first screen is the main display");
                Check.Equal((IntPtr)4, PointerField.GetValue(Display.displays[1]), "in the given order");

                Display main = Display.main;
                Check.Equal(30, main.systemWidth, "system width");
                Check.Equal(31, main.systemHeight, "system height");
                Check.Equal(30, main.renderingWidth, "rendering width is the system width");
                Check.Equal(31, main.renderingHeight, "rendering height is the system height");
                Check.Equal((IntPtr)4, BufferField.GetValue(main.colorBuffer), "colour buffer handle");
                Check.Equal((IntPtr)5, BufferField.GetValue(main.depthBuffer), "depth buffer handle");
                Display.displays[1].SetRenderingResolution(640, 480);
                Check.Equal("4 640 480", string.Join(" ", Array.ConvertAll(Native.LastResolutionRequest(), v => v.ToString())), "resolution request");

                Display kept = Display.displays[1];
                Check.Throws<IndexOutOfRangeException>(() => RecreateDisplayList(), "an empty list");
                Check.Equal(0, Display.displays.Length, "is stored before the main display is taken");
                Check.True(Display.main == main, "the main display stays");
                Check.Equal(40, kept.systemWidth, "an older display keeps its screen");
            }
            finally
            {
                RecreateDisplayList(IntPtr.Zero);
            }
        }

        [Test]
        public void DisplaysUpdatedEventCombinesAndRemovesHandlers()
        {
            int calls = 0;
            Display.DisplaysUpdatedDelegate handler = () => calls++;
            Display.DisplaysUpdatedDelegate never = () => calls += 100;
            Fire.Invoke(null, null);
            Display.displaysUpdated += handler;
            Display.displaysUpdated += handler;
            Display.displaysUpdated -= never;
            Fire.Invoke(null, null);
            Check.Equal(2, calls, "each subscription runs; removing an unknown handler changes nothing");
            Display.displaysUpdated -= handler;
            Display.displaysUpdated -= handler;
            Fire.Invoke(null, null);
            Check.Equal(2, calls, "no handler left");

            Display.DisplaysUpdatedDelegate throwing = () => { throw new InvalidOperationException("handler"); };
            Display.displaysUpdated += throwing;
            try
            {
                TargetInvocationException e = Check.Throws<TargetInvocationException>(() => Fire.Invoke(null, null), "a throwing handler");
                Check.True(e.InnerException is InvalidOperationException, "its exception reaches the caller");
            }
            finally
            {
                Display.displaysUpdated -= throwing;
            }
        }
    }
}
