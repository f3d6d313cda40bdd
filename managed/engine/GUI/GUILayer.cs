using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The component on a camera that draws the GUI elements over its image (class ID 92).
    public sealed class GUILayer : Behaviour
    {
        /// The GUI element this layer's camera shows at the screen position (x and y in pixels; z is
        /// not used), or null.
        public GUIElement HitTest(Vector3 screenPosition)
        {
            return INTERNAL_CALL_HitTest(this, ref screenPosition);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern GUIElement INTERNAL_CALL_HitTest(GUILayer self, ref Vector3 screenPosition);
    }
}
