// The test host's natives around the legacy animation API (managed/testhost/AnimationTestSupport.cpp).
using System.Runtime.CompilerServices;

namespace QuarnEngine.Tests
{
    public static class AnimationNative
    {
        // Advances the component to `seconds` after the frame clock's reading, as its update list
        // would; the clock itself stays.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AdvanceTo(Animation animation, float seconds);
    }
}
