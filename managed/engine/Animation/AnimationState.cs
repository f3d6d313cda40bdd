using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// One clip's playback state in an Animation component. Made by the engine (one handle per
    /// state); a handle whose state is gone equals null.
    public sealed class AnimationState : NativeReference
    {
        private AnimationState()
        {
        }

        /// The playback time in the clip, in seconds.
        public extern float time
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The playback speed (1: normal, negative: backwards).
        public extern float speed
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The stop time of the clip's range when the state was made.
        public extern float length
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The clip the state plays.
        public extern AnimationClip clip
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The state's name in its Animation component.
        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
