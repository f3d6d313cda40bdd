using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    // The engine's frame clock as scripts see it. Bound natively by the scripting host.
    public sealed class Time
    {
        // Duration of the last frame in seconds.
        public static extern float deltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
