using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A sound asset (class ID 83): its shape, its samples, and clips that scripts create and feed
    /// with samples through callbacks (called from the mixer's thread).
    public sealed class AudioClip : Object
    {
        /// Fills data with the next samples of a script-fed clip.
        public delegate void PCMReaderCallback(float[] data);
        /// Told the sample position a script-fed clip moved to.
        public delegate void PCMSetPositionCallback(int position);

        private PCMReaderCallback m_PCMReaderCallback;
        private PCMSetPositionCallback m_PCMSetPositionCallback;

        /// Called (on the mixer's thread) when a script-fed clip needs samples.
        public event PCMReaderCallback pcmReaderCallback
        {
            add { lock (this) { m_PCMReaderCallback = (PCMReaderCallback)Delegate.Combine(m_PCMReaderCallback, value); } }
            remove { lock (this) { m_PCMReaderCallback = (PCMReaderCallback)Delegate.Remove(m_PCMReaderCallback, value); } }
        }

        /// Called (on the mixer's thread) when a script-fed clip changes position.
        public event PCMSetPositionCallback pcmSetPositionCallback
        {
            add { lock (this) { m_PCMSetPositionCallback = (PCMSetPositionCallback)Delegate.Combine(m_PCMSetPositionCallback, value); } }
            remove { lock (this) { m_PCMSetPositionCallback = (PCMSetPositionCallback)Delegate.Remove(m_PCMSetPositionCallback, value); } }
        }

        /// The clip's length in seconds.
        public extern float length { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        /// The clip's length in samples per channel.
        public extern int samples { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        /// The number of channels.
        public extern int channels { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        /// The sample rate in samples per second.
        public extern int frequency { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        /// Whether the clip's data is loaded and it can play.
        public extern bool isReadyToPlay { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// Copies the clip's samples from offsetSamples into data, channels interleaved.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void GetData(float[] data, int offsetSamples);

        /// Writes data into the clip's samples from offsetSamples, channels interleaved.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetData(float[] data, int offsetSamples);

        /// A new clip of that name and shape, its samples set by SetData; a null name raises NullReferenceException.
        public static AudioClip Create(string name, int lengthSamples, int channels, int frequency, bool _3D, bool stream)
        {
            return Create(name, lengthSamples, channels, frequency, _3D, stream, null, null);
        }

        /// A new clip fed with samples by the reader callback; a null name raises NullReferenceException.
        public static AudioClip Create(string name, int lengthSamples, int channels, int frequency, bool _3D, bool stream,
                                       PCMReaderCallback pcmreadercallback)
        {
            return Create(name, lengthSamples, channels, frequency, _3D, stream, pcmreadercallback, null);
        }

        /// A new clip fed with samples by the reader callback (and told of position changes by the other); a null name raises NullReferenceException.
        public static AudioClip Create(string name, int lengthSamples, int channels, int frequency, bool _3D, bool stream,
                                       PCMReaderCallback pcmreadercallback, PCMSetPositionCallback pcmsetpositioncallback)
        {
            if (name == null)
                throw new NullReferenceException();
            AudioClip clip = Construct_Internal();
            if (pcmreadercallback != null)
                clip.m_PCMReaderCallback = (PCMReaderCallback)Delegate.Combine(clip.m_PCMReaderCallback, pcmreadercallback);
            if (pcmsetpositioncallback != null)
                clip.m_PCMSetPositionCallback = (PCMSetPositionCallback)Delegate.Combine(clip.m_PCMSetPositionCallback, pcmsetpositioncallback);
            clip.Init_Internal(name, lengthSamples, channels, frequency, _3D, stream);
            return clip;
        }

        // Called by the engine's audio code when a script-fed clip needs samples.
        private void InvokePCMReaderCallback_Internal(float[] data)
        {
            PCMReaderCallback callback = m_PCMReaderCallback;
            if (callback != null)
                callback(data);
        }

        // Called by the engine's audio code when a script-fed clip changes position.
        private void InvokePCMSetPositionCallback_Internal(int position)
        {
            PCMSetPositionCallback callback = m_PCMSetPositionCallback;
            if (callback != null)
                callback(position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern AudioClip Construct_Internal();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init_Internal(string name, int lengthSamples, int channels, int frequency, bool _3D, bool stream);
    }
}
