using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The ears of the scene (class ID 81).
    public sealed class AudioListener : Behaviour
    {
        /// The master volume, 0 to 1 (it starts at the audio settings' volume): it scales every source
        /// and one-shot that does not ignore the listener's volume, in the mix itself. A value above
        /// 1 stores 1, below 0 stores 0; NaN is ignored.
        public static extern float volume
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
