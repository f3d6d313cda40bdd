using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// Script random numbers from the engine's one process-wide generator (bound natively by the
    /// scripting host). There is no getter of the seed.
    public sealed class Random
    {
        /// Re-seeds the generator.
        public static extern int seed
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// A float in [min, max], both ends included.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float Range(float min, float max);

        /// An int in [min, max) for min &lt; max, in (max, min] for min &gt; max, min when equal.
        public static int Range(int min, int max)
        {
            return RandomRangeInt(min, max);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int RandomRangeInt(int min, int max);

        /// A point in the unit ball.
        public static extern Vector3 insideUnitSphere
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// A point on the unit sphere.
        public static extern Vector3 onUnitSphere
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
