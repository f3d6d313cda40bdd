using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A component that plays clips (class ID 82).
    public sealed class AudioSource : Behaviour
    {
        /// The source's volume, 0 to 1.
        public extern float volume
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// The playback speed and pitch factor (1: as recorded).
        public extern float pitch
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// The clip Play plays.
        public extern AudioClip clip
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// The delay counts samples at 44100 per second (deprecated: a non-zero delay warns).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Play(ulong delay);

        /// Plays the clip from its start.
        public void Play()
        {
            Play(0);
        }

        /// Stops playing the clip.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Stop();

        /// Plays the clip once over whatever the source plays, at volumeScale times the source's volume.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void PlayOneShot(AudioClip clip, float volumeScale);

        /// PlayOneShot at the source's volume.
        public void PlayOneShot(AudioClip clip)
        {
            PlayOneShot(clip, 1.0f);
        }

        /// True from Play until the clip ends (or Stop): a play waiting for its delay counts, a paused
        /// one does not; the one-shots are not counted.
        public extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// The playing clip's position in seconds (its sample frames at the clip's rate; 0 when
        /// nothing plays). Set while it plays, the clip goes on from there.
        public extern float time
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// Whether the clip starts over when it ends.
        public extern bool loop { [MethodImpl(MethodImplOptions.InternalCall)] set; }
        /// Whether the source plays its clip when it wakes.
        public extern bool playOnAwake { [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
