// The audio API over the mixer's no-sound output: script-fed clips, sample access, playing with
// the legacy delay, pitch and volume from scripts, isPlaying and time, the listener's volume, and
// script filters on the listener.
using System;

namespace QuarnEngine.Tests
{
    public class HalvingAudioFilter : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
            for (int i = 0; i < data.Length; i++)
                data[i] *= 0.5f;
        }
    }

    public class RaisingAudioFilter : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
            throw new InvalidOperationException("filter failed");
        }
    }

    public class AudioTests
    {
        static AudioClip DirectCurrent(string name, int frames, bool stream)
        {
            return AudioClip.Create(name, frames, 1, 44100, false, stream, delegate(float[] data) {
                for (int i = 0; i < data.Length; i++)
                    data[i] = 1.0f;
            });
        }

        static AudioSource SourceOf(AudioClip clip)
        {
            GameObject go = new GameObject("Source");
            AudioSource source = go.AddComponent<AudioSource>();
            source.clip = clip;
            return source;
        }

        [Test]
        public void ScriptFedClipsKeepTheirShapeAndSamples()
        {
            Native.StartAudio();
            float[] values = { 0.0f, 0.25f, 0.5f, -0.5f };
            AudioClip clip = AudioClip.Create("Fed", 4, 1, 44100, false, false, delegate(float[] data) {
                for (int i = 0; i < data.Length; i++)
                    data[i] = values[i % 4];
            });
            Check.Equal(1, clip.channels, "channels as given");
            Check.Equal(44100, clip.frequency, "frequency as given");
            Check.Equal(4, clip.samples, "frames");
            float[] read = new float[4];
            clip.GetData(read, 0);
            for (int i = 0; i < 4; i++)
                Check.Bits(values[i], read[i], "sample " + i);

            // 1000 floats on a stereo clip of 600 frames are 500 frames: from frame 100 they read the
            // clip's samples 200 to 1199, each left and right as written.
            AudioClip stereo = AudioClip.Create("Stereo", 600, 2, 44100, false, false);
            float[] written = new float[1200];
            for (int i = 0; i < written.Length; i++)
                written[i] = (i % 2 == 0 ? 1 : -1) * (i + 1) / 2048.0f;
            stereo.SetData(written, 0);
            float[] thousand = new float[1000];
            CapturedLog log = CapturedLog.Of(() => stereo.GetData(thousand, 100));
            Check.Equal(0, log.Texts.Length, "1000 floats on a stereo clip read 500 frames of 600, quietly");
            for (int i = 0; i < thousand.Length; i++)
                Check.Bits(written[200 + i], thousand[i], "stereo sample " + i + " from frame 100");
            Check.Throws<NullReferenceException>(() => AudioClip.Create(null, 1, 1, 44100, false, false), "a null name");
        }

        [Test]
        public void PlayWithTheLegacyDelayWarnsOnceAndStartsASecondLater()
        {
            Native.StartAudio();
            AudioSource source = SourceOf(DirectCurrent("Delayed", 100000, false));
            CapturedLog log = CapturedLog.Of(() => source.Play(44100));
            Check.True(log.Only("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!"),
                       "one deprecation warning");
            Native.AudioUpdate();
            float[] mix = Native.AudioMix(44101);
            Check.Bits(0.0f, mix[44099 * 2], "silent before its start");
            Check.Bits(1.0f, mix[44100 * 2], "plays from 44100 frames on");
            source.Stop();

            CapturedLog now = CapturedLog.Of(() => source.Play());
            Check.Equal(0, now.Texts.Length, "Play() without a delay warns nothing");
            source.Stop();
        }

        [Test]
        public void PitchAndVolumeFromScripts()
        {
            Native.StartAudio();
            AudioSource source = SourceOf(null);
            source.pitch = 2.0f;
            CapturedLog nan = CapturedLog.Of(() => source.pitch = float.NaN);
            Check.True(nan.Only("Attempt to set pitch to NaN value from script ignored!"), "NaN warning");
            CapturedLog inf = CapturedLog.Of(() => source.pitch = float.PositiveInfinity);
            Check.True(inf.Only("Attempt to set pitch to infinite value from script ignored!"), "infinity warning");
            Check.Bits(2.0f, source.pitch, "pitch unchanged");
            source.volume = 1.5f;
            Check.Bits(1.0f, source.volume, "volume above 1 stores 1");
            source.volume = -0.5f;
            Check.Bits(0.0f, source.volume, "volume below 0 stores 0");
            source.PlayOneShot(null);
            Check.True(AudioListener.volume == 1.0f, "the listener volume");
        }

        // What a game checks its sounds with: isPlaying and time follow the mix frame by frame.
        [Test]
        public void IsPlayingAndTimeFollowTheMixToTheFrame()
        {
            Native.StartAudio();
            AudioSource source = SourceOf(DirectCurrent("Thousand", 1000, false));
            Check.True(!source.isPlaying, "not playing before Play");
            Check.Bits(0.0f, source.time, "no time before Play");
            source.Play();
            Check.True(source.isPlaying, "playing from Play on, before its first mix");
            Native.AudioUpdate();
            Native.AudioMix(441);
            Check.True(source.isPlaying, "playing after 441 of its 1000 frames");
            Check.Bits((float)(441.0 / 44100.0), source.time, "time after 441 frames");
            Native.AudioMix(558);
            Check.True(source.isPlaying, "playing before its last frame");
            Native.AudioMix(1);
            Check.True(!source.isPlaying, "not playing once its last frame was mixed");
            Check.Bits(0.0f, source.time, "no time once it ended");

            // Set while it plays, time moves the play: half a second into 22100 frames leaves 50.
            source.clip = DirectCurrent("Longer", 22100, false);
            source.Play();
            Native.AudioUpdate();
            source.time = 0.5f;
            Check.Bits(0.5f, source.time, "time as set");
            Native.AudioMix(49);
            Check.True(source.isPlaying, "playing before the 50th frame from there");
            Native.AudioMix(1);
            Check.True(!source.isPlaying, "ended 50 frames after 0.5 s");

            source.Play();
            Native.AudioUpdate();
            source.Stop();
            Check.True(!source.isPlaying, "not playing after Stop");
            source.time = 0.25f;
            Check.Bits(0.0f, source.time, "time set without a play is ignored");
        }

        // A volume slider sets AudioListener.volume: it scales the whole mix, one-shots included.
        [Test]
        public void ListenerVolumeScalesTheMix()
        {
            Native.StartAudio();
            AudioSource source = SourceOf(DirectCurrent("Steady", 100000, false));
            source.Play();
            Native.AudioUpdate();
            Check.Bits(1.0f, Native.AudioMix(1)[0], "at volume 1 the mix is the clip's");
            AudioListener.volume = 0.5f;
            Check.Bits(0.5f, AudioListener.volume, "the volume as set");
            float[] half = Native.AudioMix(2);
            Check.Bits(0.5f, half[0], "0.5 halves the mix, left");
            Check.Bits(0.5f, half[3], "and right");
            source.Stop();
            source.PlayOneShot(DirectCurrent("Shot", 100, false));
            Check.Bits(0.5f, Native.AudioMix(1)[0], "a one-shot is halved too");

            AudioListener.volume = 1.5f;
            Check.Bits(1.0f, AudioListener.volume, "above 1 stores 1");
            AudioListener.volume = -0.5f;
            Check.Bits(0.0f, AudioListener.volume, "below 0 stores 0");
            Check.Bits(0.0f, Native.AudioMix(1)[0], "volume 0 is silent");
            AudioListener.volume = float.NaN;
            Check.Bits(0.0f, AudioListener.volume, "NaN is ignored");
            AudioListener.volume = 1.0f;
            source.Stop();
            Native.AudioMix(100);
        }

        [Test]
        public void ListenerScriptFiltersProcessTheMix()
        {
            Native.StartAudio();
            GameObject ears = new GameObject("Ears");
            ears.AddComponent<AudioListener>();
            HalvingAudioFilter halving = ears.AddComponent<HalvingAudioFilter>();
            AudioSource source = SourceOf(DirectCurrent("Constant", 100000, false));
            source.Play();
            Native.AudioUpdate();
            float[] mix = Native.AudioMix(8);
            Check.Bits(0.5f, mix[0], "a halving filter halves DC 1.0");
            Check.Bits(0.5f, mix[15], "on both sides");

            halving.enabled = false;
            Check.Bits(1.0f, Native.AudioMix(1)[0], "a disabled filter passes its input");
            Object.DestroyImmediate(halving);

            RaisingAudioFilter raising = ears.AddComponent<RaisingAudioFilter>();
            Native.AudioUpdate();
            CapturedLog log = CapturedLog.Of(() => Native.AudioMix(2048));
            int exceptions = 0;
            foreach (string text in log.Texts)
                if (text.Contains("filter failed"))
                    exceptions++;
            Check.Equal(2, exceptions, "the exception is logged once per 1024-frame block");
            Check.Bits(0.0f, Native.AudioMix(1)[0], "the block it left unwritten is silent");
            source.Stop();
            Object.DestroyImmediate(raising);
        }

        [Test]
        public void StreamedScriptClipsAreFedWhileTheyPlay()
        {
            Native.StartAudio();
            int requests = 0;
            AudioClip clip = AudioClip.Create("Stream", 100000, 1, 44100, false, true, delegate(float[] data) {
                requests++;
                for (int i = 0; i < data.Length; i++)
                    data[i] = 0.25f;
            });
            Check.Equal(0, requests, "nothing read before it plays");
            AudioSource source = SourceOf(clip);
            source.Play();
            Native.AudioUpdate();
            float[] mix = Native.AudioMix(4);
            Check.True(requests > 0, "the mix asked for samples");
            Check.Bits(0.25f, mix[6], "the samples reach the mix");
            source.Stop();
        }
    }
}
