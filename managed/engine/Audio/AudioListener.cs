using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The ears of the scene (class ID 81).
    public sealed class AudioListener : Behaviour
    {
        /// The global listener volume (the audio settings' volume).
        public static extern float volume { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
