using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The engine's frame clock as scripts see it (the time manager's values). Bound natively by
    /// the scripting host.
    public sealed class Time
    {
        /// The frame's time in seconds since start-up (kept in double, read as float); constant
        /// within a frame.
        public static extern float time
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// Duration of the last frame in seconds.
        public static extern float deltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The length of one fixed step, the physics' step, in seconds (0.02 unless the TimeManager's
        /// "Fixed Timestep" says otherwise); inside FixedUpdate deltaTime is this too.
        public static extern float fixedDeltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The longest step one frame may advance the clock by.
        public static extern float maximumDeltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// 0 to 100; a value outside that range is logged and ignored.
        public static extern float timeScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The number of frames since the game started.
        public static extern int frameCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// Real seconds since start-up, read at the call (it moves within a frame).
        public static extern float realtimeSinceStartup
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
