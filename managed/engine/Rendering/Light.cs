using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A light component (class ID 108): its colour and intensity (kept within 0 to 8).
    public sealed class Light : Behaviour
    {
        /// The light's colour.
        public Color color
        {
            get
            {
                Color value;
                INTERNAL_get_color(out value);
                return value;
            }
            set { INTERNAL_set_color(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_color(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_color(ref Color value);

        /// The light's brightness, kept within 0 to 8.
        public extern float intensity
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
