// Text assets as scripts read them.
using System;

namespace QuarnEngine.Tests
{
    public class TextAssetTests
    {
        [Test]
        public void TextEndsAtTheFirstZeroWhileBytesKeepEverything()
        {
            TextAsset asset = Native.NewTextAsset(new byte[] { 0x61, 0x00, 0x62 });
            Check.Equal("a", asset.text, "text");
            Check.Equal("a", asset.ToString(), "ToString");
            byte[] bytes = asset.bytes;
            Check.Equal(3, bytes.Length, "byte count");
            Check.True(bytes[0] == 0x61 && bytes[1] == 0x00 && bytes[2] == 0x62, "bytes");
            Check.False(object.ReferenceEquals(bytes, asset.bytes), "a new array per call");
        }

        [Test]
        public void EmptyAndInvalidContent()
        {
            TextAsset empty = Native.NewTextAsset(new byte[0]);
            Check.Equal("", empty.text, "empty text");
            Check.Equal(0, empty.bytes.Length, "empty bytes are an empty array");

            TextAsset latin = Native.NewTextAsset(new byte[] { 0x63, 0x61, 0x66, 0xE9 });
            Check.Equal("", latin.text, "content that is not UTF-8 gives empty text");
            Check.Equal(4, latin.bytes.Length, "but all of its bytes");

            TextAsset utf8 = Native.NewTextAsset(new byte[] { 0x63, 0x61, 0x66, 0xC3, 0xA9 });
            Check.Equal("caf\u00e9", utf8.text, "UTF-8 text");
        }

        [Test]
        public void DestroyedOrNullAssetThrowsNullReference()
        {
            TextAsset asset = Native.NewTextAsset(new byte[] { 0x61 });
            Native.DestroyObject(asset);
            Check.Throws<NullReferenceException>(() => { string s = asset.text; }, "destroyed text");
            Check.Throws<NullReferenceException>(() => { byte[] b = asset.bytes; }, "destroyed bytes");
            TextAsset none = null;
            Check.Throws<NullReferenceException>(() => { string s = none.text; }, "null");
        }
    }
}
