// PlayerPrefs: keys, kinds and defaults of the preferences store as scripts see it. Keys are
// prefixed "PlayerPrefsTests." and deleted again; the store is the test host's home's.
using System;

namespace QuarnEngine.Tests
{
    public class PlayerPrefsTests
    {
        const string Prefix = "PlayerPrefsTests.";

        [Test]
        public void AtSignAndUnderscoreAddressOneEntry()
        {
            PlayerPrefs.SetInt(Prefix + "a@b", 5);
            Check.Equal(5, PlayerPrefs.GetInt(Prefix + "a_b", 0), "written with @, read with _");
            Check.True(PlayerPrefs.HasKey(Prefix + "a_b"), "key with _");
            PlayerPrefs.SetString(Prefix + "a_b", "replaced");
            Check.Equal("replaced", PlayerPrefs.GetString(Prefix + "a@b"), "written with _, read with @");
            PlayerPrefs.DeleteKey(Prefix + "a@b");
            Check.False(PlayerPrefs.HasKey(Prefix + "a_b"), "deleted under either spelling");
            Check.True(PlayerPrefs.GetInt(Prefix + "@@", 1) == 1 && !PlayerPrefs.HasKey(Prefix + "__"), "nothing stored");
        }

        [Test]
        public void ValuesReadBackOnlyAsTheirOwnKind()
        {
            string key = Prefix + "kind";
            PlayerPrefs.SetInt(key, int.MinValue);
            Check.Equal(int.MinValue, PlayerPrefs.GetInt(key, 0), "int");
            Check.Equal(1.5f, PlayerPrefs.GetFloat(key, 1.5f), "int read as float gives the default");
            Check.Equal("d", PlayerPrefs.GetString(key, "d"), "int read as string gives the default");

            PlayerPrefs.SetFloat(key, 0.1f);
            Check.Bits(0.1f, PlayerPrefs.GetFloat(key, 0f), "float exact");
            Check.Equal(7, PlayerPrefs.GetInt(key, 7), "float read as int gives the default");

            PlayerPrefs.SetString(key, "Zoë \U0001F642");
            Check.Equal("Zoë \U0001F642", PlayerPrefs.GetString(key, "d"), "string with non-ASCII text");
            Check.Equal(-2, PlayerPrefs.GetInt(key, -2), "string read as int gives the default");
            PlayerPrefs.DeleteKey(key);
        }

        [Test]
        public void MissingKeysGiveTheDefaults()
        {
            string key = Prefix + "missing";
            PlayerPrefs.DeleteKey(key);
            PlayerPrefs.DeleteKey(key);
            Check.False(PlayerPrefs.HasKey(key), "absent");
            Check.Equal(0, PlayerPrefs.GetInt(key), "int default 0");
            Check.Equal(42, PlayerPrefs.GetInt(key, 42), "given int default");
            Check.Equal(-1.25f, PlayerPrefs.GetFloat(key, -1.25f), "given float default");
            string empty = PlayerPrefs.GetString(key);
            Check.True(empty != null && empty.Length == 0, "string default is empty, not null");
            Check.Equal("", PlayerPrefs.GetString(key, null), "a null default is the empty text");
        }

        [Test]
        public void NullKeysAndStringsAreTheEmptyText()
        {
            PlayerPrefs.DeleteKey("");
            PlayerPrefs.SetString(null, null);
            Check.True(PlayerPrefs.HasKey(""), "stored under the empty key");
            Check.Equal("", PlayerPrefs.GetString("", "x"), "stored the empty text");
            PlayerPrefs.SetInt("", 3);
            Check.Equal(3, PlayerPrefs.GetInt(null, 0), "null key reads the empty key");
            PlayerPrefs.DeleteKey(null);
            Check.False(PlayerPrefs.HasKey(""), "null key deletes the empty key");
        }

        [Test]
        public void TextsWithoutAnExactFormAreRefusedNotCut()
        {
            string key = Prefix + "exact";
            PlayerPrefs.SetString(key, "kept");
            string[] values = { "a\0b", "\u00e9\0b", "a\uD800b", "\uDC00", "z\uD83D" };
            foreach (string value in values)
            {
                Check.False(PlayerPrefs.TrySetSetString(key, value), "refused value of " + value.Length + " units");
                PreferencesException raised = Check.Throws<PreferencesException>(() => PlayerPrefs.SetString(key, value), "setter raises");
                Check.Equal("Could not store preference value", raised.Message, "the setters' message");
                Check.Equal("kept", PlayerPrefs.GetString(key, ""), "entry unchanged");
            }
            string badKey = Prefix + "a\0b";
            Check.False(PlayerPrefs.TrySetInt(badKey, 1), "refused key");
            Check.Throws<PreferencesException>(() => PlayerPrefs.SetFloat(badKey, 1f), "float setter raises");
            Check.False(PlayerPrefs.HasKey(Prefix + "a"), "nothing stored under the cut key");
            PlayerPrefs.DeleteKey(key);
        }

        [Test]
        public void SettersReportStoredValues()
        {
            string key = Prefix + "try";
            Check.True(PlayerPrefs.TrySetInt(key, 1), "int stored");
            Check.True(PlayerPrefs.TrySetFloat(key, 1f), "float stored");
            Check.True(PlayerPrefs.TrySetSetString(key, "s"), "string stored");
            PlayerPrefs.DeleteKey(key);
        }
    }
}
