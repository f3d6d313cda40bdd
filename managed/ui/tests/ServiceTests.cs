using System.IO;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    public class ServiceTests
    {
        static AudioClip Click()
        {
            return AudioClip.Create("click", 441, 1, 44100, false, false);
        }

        [Test]
        public void EffectsVolumeIsReadOnceAndWrittenOnlyWhenItChanges()
        {
            PlayerPrefs.DeleteKey(UIKitNames.EffectsVolumeKey);
            UIKitHelpers.ForgetServiceState();
            UIKitHelpers.SetEffectsVolume(1f);
            Check.False(PlayerPrefs.HasKey(UIKitNames.EffectsVolumeKey), "the current value before any read writes nothing");
            PlayerPrefs.SetFloat(UIKitNames.EffectsVolumeKey, 0.005f);
            Check.Equal(0.005f, UIKitHelpers.GetEffectsVolume(), "the next read still reads the preference");
            PlayerPrefs.SetFloat(UIKitNames.EffectsVolumeKey, 0.5f);
            Check.Equal(0.005f, UIKitHelpers.GetEffectsVolume(), "read once per run");

            GameObject cam = new GameObject("cam");
            cam.AddComponent<Camera>();
            cam.tag = "MainCamera";
            AudioClip clip = Click();
            Check.True(UIKitHelpers.PlayEffect(clip) == null, "0.005 x 1 plays nothing");
            Check.True(cam.GetComponent<AudioListener>() == null, "and finds no listener");

            UIKitHelpers.SetEffectsVolume(0.8f);
            Check.Equal(0.8f, PlayerPrefs.GetFloat(UIKitNames.EffectsVolumeKey, 0f), "a new value is stored");
            Check.True(UIKitHelpers.PlayEffect(clip, 0.012f) == null, "under 0.01 after the volume is still silent");
            Check.True(UIKitHelpers.PlayEffect(null) == null, "no clip plays nothing");
            Object.DestroyImmediate(cam);
            PlayerPrefs.DeleteKey(UIKitNames.EffectsVolumeKey);
            UIKitHelpers.ForgetServiceState();
        }

        [Test]
        public void TheFirstEffectPutsAListenerAndASourceOnTheMainCameraLaterOnesReuseThem()
        {
            PlayerPrefs.DeleteKey(UIKitNames.EffectsVolumeKey);
            UIKitHelpers.ForgetServiceState();
            Check.Equal(0, Object.FindObjectsOfType(typeof(AudioListener)).Length, "no listener in the scene");
            GameObject other = new GameObject("other");
            other.AddComponent<Camera>();
            GameObject cam = new GameObject("main");
            cam.AddComponent<Camera>();
            cam.tag = "MainCamera";
            AudioClip clip = Click();
            AudioSource first = UIKitHelpers.PlayEffect(clip, 1f, 1.5f);
            Check.True(first != null && first.gameObject == cam, "played on the main camera's object");
            Check.True(cam.GetComponent<AudioListener>() != null, "a listener was added there");
            Check.Equal(1.5f, first.pitch, "with the pitch");
            AudioSource second = UIKitHelpers.PlayEffect(clip);
            Check.True(second == first, "the source is reused");
            Check.Equal(1, cam.GetComponents<AudioSource>().Length, "one source");
            Check.Equal(1, Object.FindObjectsOfType(typeof(AudioListener)).Length, "one listener");

            // A disabled listener silences the effects without being replaced; a sound action
            // plays through the same path and has no double-click trigger.
            GameObject button = new GameObject("button");
            UISoundAction sound = button.AddComponent<UISoundAction>();
            sound.soundClip = clip;
            sound.trigger = UISoundTrigger.PressEnd;
            button.SendMessage(UIKitNames.DoubleClickMessage, SendMessageOptions.DontRequireReceiver);
            button.SendMessage(UIKitNames.PressMessage, false);
            cam.GetComponent<AudioListener>().enabled = false;
            Check.True(UIKitHelpers.PlayEffect(clip) == null, "a disabled listener plays nothing");
            Check.Equal(1, Object.FindObjectsOfType(typeof(AudioListener)).Length, "and is not replaced");
            Object.DestroyImmediate(button);
            Object.DestroyImmediate(cam);
            Object.DestroyImmediate(other);
            UIKitHelpers.ForgetServiceState();
        }

        [Test]
        public void DataFilesRoundTripAndOnlyPlainNamesAreAccepted()
        {
            string documents = Application.persistentDataPath;
            Check.True(UIKitHelpers.HasFileAccess(), "the device has file access");
            byte[] bytes = { 1, 2, 0, 255 };
            Check.True(UIKitHelpers.WriteDataFile("uikit-round.bin", bytes), "written");
            Check.Equal(documents + "/uikit-round.bin", documents + UIKitNames.PathSeparator + "uikit-round.bin", "in Documents");
            byte[] back = UIKitHelpers.ReadDataFile("uikit-round.bin");
            Check.Equal(4, back.Length, "read whole");
            Check.Equal(255, (int)back[3], "same bytes");
            Check.True(UIKitHelpers.WriteDataFile("uikit-round.bin", new byte[] { 7 }), "replaced");
            Check.Equal(1, UIKitHelpers.ReadDataFile("uikit-round.bin").Length, "shorter content replaces the old one");
            Check.True(UIKitHelpers.WriteDataFile("uikit-round.bin", null), "no bytes: deleted");
            Check.False(File.Exists(documents + "/uikit-round.bin"), "gone");
            Check.True(UIKitHelpers.ReadDataFile("uikit-round.bin") == null, "a missing file reads none");
            Check.True(UIKitHelpers.WriteDataFile("uikit-never.bin", null), "no bytes and no file: true");
            Check.False(File.Exists(documents + "/uikit-never.bin"), "and nothing made");

            string home = Path.GetDirectoryName(documents);
            string[] refused = { "../uikit-x", "a/b", "/tmp/uikit-rooted", "..", ".", "", null, "a\\b" };
            foreach (string name in refused)
            {
                Check.False(UIKitHelpers.WriteDataFile(name, bytes), "refused: " + name);
                Check.True(UIKitHelpers.ReadDataFile(name) == null, "read refused: " + name);
            }
            Check.False(File.Exists(home + "/uikit-x"), "nothing escaped the data folder");
            Check.False(File.Exists("/tmp/uikit-rooted"), "nor to a rooted path");
            Check.False(Directory.Exists(documents + "/a"), "nor into a sub-folder");
        }

        [Test]
        public void RandomIsInclusiveAndTheClipboardReachesTextFields()
        {
            Check.Equal(3, UIKitHelpers.RandomInclusive(3, 3), "min = max");
            bool seen1 = false, seen2 = false;
            for (int i = 0; i < 200; ++i)
            {
                int v = UIKitHelpers.RandomInclusive(1, 2);
                Check.True(v == 1 || v == 2, "in range: " + v);
                seen1 |= v == 1;
                seen2 |= v == 2;
            }
            Check.True(seen1 && seen2, "max itself is drawn");

            UIKitHelpers.ForgetServiceState();
            UIKitHelpers.SetClipboardText("copied");
            Check.Equal("copied", UIKitHelpers.GetClipboardText(), "the text fields' copy buffer keeps it");
            TextEditor field = new TextEditor();
            Check.True(field.Paste(), "a text field pastes it");
            Check.Equal("copied", field.content.text, "whole");
        }
    }
}
