// Resources and the screen from scripts: loading by path, and resolution and full-screen requests.
using System;

namespace QuarnEngine.Tests
{
    public class ResourcesTests
    {
        [Test]
        public void LoadFindsEntriesWhateverTheLetterCase()
        {
            TextAsset text = Native.NewTextAsset(new byte[] { 65 });
            Native.AddResource("icons/a", text);
            Check.True(Resources.Load("ICONS/A", typeof(TextAsset)) == text, "upper-case path");
            Check.True(Resources.Load<TextAsset>("icons/a") == text, "generic form");
            Check.True(Resources.Load("icons/a", typeof(Texture2D)) == null, "another type");
            Check.True(Resources.Load("icons/b", typeof(TextAsset)) == null, "no entry");

            Transform holder = Native.NewTransform("Holder", null);
            Native.AddResource("prefabs/holder", holder.gameObject);
            Check.True(Resources.Load("prefabs/holder", typeof(Transform)) == holder, "a stored game object's component");
            NullReferenceException e = Check.Throws<NullReferenceException>(() => Resources.Load("icons/a", null), "null type");
            Check.Equal("(null)", e.Message, "its message");
            Native.DestroyGameObject(holder);
        }

        [Test]
        public void ScreenRequestsAreRecorded()
        {
            Screen.SetResolution(320, 480, true);
            int[] request = Native.ScreenRequest();
            Check.Equal(320, request[0], "width");
            Check.Equal(480, request[1], "height");
            Check.Equal(1, request[2], "full screen");
            Check.Equal(0, request[3], "no preferred refresh rate");

            Screen.SetResolution(640, 960, false, 30);
            Check.Equal(30, Native.ScreenRequest()[3], "refresh rate");
            int before = Native.ScreenRequest()[2];
            Screen.fullScreen = false;
            Check.Equal(before, Native.ScreenRequest()[2], "setting the current state records nothing");
            Screen.fullScreen = true;
            Check.Equal(1, Native.ScreenRequest()[2], "a change is recorded");
            Check.Equal(640, Screen.width, "screen width");
            Check.Equal(960, Screen.height, "screen height");
        }
    }
}
