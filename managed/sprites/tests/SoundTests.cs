using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    public class SoundTests
    {
        [Test]
        public void TheSharedPlayerIsMadeOnceAndASecondRemovesItself()
        {
            SkUISoundPlayer first = SkUISoundPlayer.Shared;
            Check.True(first != null && first.gameObject.name == SkUISoundPlayer.ObjectName, "made on first use");
            Check.Equal(1, first.GetComponents<AudioSource>().Length, "with one source");
            Check.True(SkUISoundPlayer.Shared == first, "then the same player");

            GameObject other = new GameObject("second player");
            SkUISoundPlayer second = other.AddComponent<SkUISoundPlayer>();
            Native.RunDelayedCalls();
            Check.False(second, "a second player removes its component");
            Check.True(other != null && SkUISoundPlayer.Shared == first, "its object stays, the first stays in charge");
            Object.DestroyImmediate(other);

            List<float> scales = new List<float>();
            SkUISoundPlayer.playedSink = (clip, scale) => scales.Add(scale);
            first.PlayClip(AudioClip.Create("blip", 64, 1, 44100, false, false));
            SkUISoundPlayer.playedSink = null;
            Check.Equal(1, scales.Count, "one one-shot");
            Check.True(scales[0] == AudioListener.volume, "at the listener's volume");
        }

        [Test]
        public void AnItemSoundPlaysOnlyTheEventsWithClips()
        {
            AudioClip click = AudioClip.Create("click", 64, 1, 44100, false, false);
            GameObject owner = new GameObject("sounding");
            owner.SetActive(false);
            SkUIItemSound sound = owner.AddComponent<SkUIItemSound>();
            sound.sourceItem = owner.AddComponent<SkUIItem>();
            sound.clickSound = click;
            owner.SetActive(true);
            GameObject bare = new GameObject("no item");
            bare.AddComponent<SkUIItemSound>().clickSound = click;

            List<string> played = new List<string>();
            SkUISoundPlayer.playedSink = (clip, scale) => played.Add(clip.name);
            SkUIInputManager manager = SkUIInputManager.Instance;
            manager.MultiTouchMode = false;
            manager.DispatchSinglePointer(new SkUITouch(TouchPhase.Began, 1, Vector2.zero, Vector2.zero, 0f), sound.sourceItem);
            Check.Equal(0, played.Count, "nothing at the press");
            manager.DispatchSinglePointer(new SkUITouch(TouchPhase.Ended, 1, Vector2.zero, Vector2.zero, 0f), sound.sourceItem);
            sound.sourceItem.SimulateTap();
            SkUISoundPlayer.playedSink = null;
            Check.Equal("click,click", string.Join(",", played.ToArray()), "one sound per click, none at the lift");
            Object.DestroyImmediate(owner);
            Object.DestroyImmediate(bare);
        }
    }
}
