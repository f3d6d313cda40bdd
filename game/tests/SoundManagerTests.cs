// SoundManager: one child object per clip name, restarts, music volume and the mute flags, heard
// through the audio module's no-sound output.
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnGame.Tests
{
    public class SoundManagerTests
    {
        // A clip of 100000 frames: its first 1000 samples are head, the rest are rest; the mix tells
        // whether a source plays from the start.
        static AudioClip Stepped(string name, float head, float rest)
        {
            AudioClip clip = AudioClip.Create(name, 100000, 1, 44100, false, false);
            float[] samples = new float[100000];
            for (int i = 0; i < samples.Length; i++)
                samples[i] = i < 1000 ? head : rest;
            clip.SetData(samples, 0);
            return clip;
        }

        static SoundManager Manager(out GameObject ears)
        {
            Native.StartAudio();
            ears = new GameObject("ears");
            ears.AddComponent<AudioListener>();
            PlayerPrefs.DeleteKey(SoundManager.MusicMutedKey);
            PlayerPrefs.DeleteKey(SoundManager.SoundMutedKey);
            return new GameObject("sound").AddComponent<SoundManager>();
        }

        static float Heard()
        {
            Native.AudioUpdate();
            return Native.AudioMix(1)[0];
        }

        [Test]
        public void EffectsRestartOnTheirOwnObject()
        {
            GameObject ears;
            SoundManager manager = Manager(out ears);
            Check.Equal(manager, SoundManager.instance, "the instance");
            AudioClip click = Stepped("click", 0.5f, 0.125f);
            manager.PlaySound(click);
            Check.Equal(1, manager.sources.Count, "one object");
            Check.Equal("click", manager.sources[0].name, "named after the clip");
            Check.Equal(manager.transform, manager.sources[0].transform.parent, "a child of the manager");
            Check.Near(0.5f, Heard(), 1e-5f, "heard at volume 1");
            Native.AudioMix(40000);
            Check.Near(0.125f, Heard(), 1e-5f, "further into the clip");
            manager.PlaySound(click);
            Check.Equal(1, manager.sources.Count, "the same object again");
            Check.Near(0.5f, Heard(), 1e-5f, "restarted, still one source");

            AudioClip twin = Stepped("click", 0.25f, 0.25f);
            manager.PlaySound(twin);
            Check.Equal(1, manager.sources.Count, "a clip of the same name shares the object");
            Check.Near(0.5f, Heard(), 1e-5f, "and plays the first clip");
            Check.Equal(manager.sources[0].GetComponent<AudioSource>(), manager.FindSource(twin), "found by name");

            CapturedLog log = CapturedLog.Of(() => manager.PlaySound(null));
            Check.Equal(0, log.Texts.Length, "a request without a clip is ignored");
            Check.Equal(1, manager.sources.Count, "and creates nothing");

            manager.StopSound(click);
            Check.False(manager.sources[0].activeSelf, "stopped and deactivated");
            Check.Near(0f, Heard(), 1e-5f, "silent");

            // A 1000-frame clip: looping, it still sounds 2000 frames on; a reused object takes the
            // loop flag of its latest request.
            AudioClip blip = AudioClip.Create("blip", 1000, 1, 44100, false, false);
            float[] ones = new float[1000];
            for (int i = 0; i < ones.Length; i++)
                ones[i] = 0.5f;
            blip.SetData(ones, 0);
            manager.PlaySoundLooped(blip, true);
            Native.AudioUpdate();
            Native.AudioMix(2000);
            Check.Near(0.5f, Native.AudioMix(1)[0], 1e-5f, "looping");
            manager.PlaySound(blip);
            Native.AudioUpdate();
            Native.AudioMix(2000);
            Check.Near(0f, Native.AudioMix(1)[0], 1e-5f, "replayed without the loop: ended");
            manager.PlaySoundLooped(blip, true);
            Native.AudioUpdate();
            Native.AudioMix(2000);
            Check.Near(0.5f, Native.AudioMix(1)[0], 1e-5f, "looping again");
            Check.Equal(2, manager.sources.Count, "one object per clip name");
            manager.StopSound(blip);

            Object.DestroyImmediate(manager.gameObject);
            Object.DestroyImmediate(ears);
        }

        [Test]
        public void MusicRestartsQuietlyAndTheMuteFlagsHold()
        {
            GameObject ears;
            SoundManager manager = Manager(out ears);
            AudioClip music = Stepped("music_theme", 1f, 0.5f);
            manager.PlayMusic(music);
            Check.Near(0.3f, Heard(), 1e-5f, "music at 0.3");
            Native.AudioMix(40000);
            Check.Near(0.15f, Heard(), 1e-5f, "further into the music");
            manager.PlayMusic(music);
            Check.Equal(1, manager.sources.Count, "the same object");
            Check.True(manager.sources[0].activeSelf, "reactivated");
            Check.Near(0.3f, Heard(), 1e-5f, "restarted at 0.3");
            AudioClip other = Stepped("music_other", 0.5f, 0.5f);
            manager.PlayMusic(other);
            Check.False(manager.sources[0].activeSelf, "the previous music stops");
            Check.Near(0.15f, Heard(), 1e-5f, "only the new music");
            Object.DestroyImmediate(manager.gameObject);

            PlayerPrefs.SetInt(SoundManager.SoundMutedKey, 1);
            SoundManager muted = new GameObject("muted").AddComponent<SoundManager>();
            Check.Equal(1, GameGlobals.soundMuted, "read when the manager wakes");
            Check.Equal(0, GameGlobals.musicMuted, "absent reads 0");
            muted.PlaySound(Stepped("move", 1f, 1f));
            Check.Equal(0, muted.sources.Count, "a muted effect creates nothing");
            muted.PlayMusic(music);
            Check.Equal(1, muted.sources.Count, "music still plays");
            GameGlobals.musicMuted = 1;
            muted.PlayMusic(other);
            Check.Equal(1, muted.sources.Count, "muted music creates nothing");
            PlayerPrefs.DeleteKey(SoundManager.SoundMutedKey);
            GameGlobals.musicMuted = 0;
            GameGlobals.soundMuted = 0;
            Object.DestroyImmediate(muted.gameObject);
            Object.DestroyImmediate(ears);
        }
    }
}
