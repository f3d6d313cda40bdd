// SecurePrefs and GameSettings: the three entries of a secure value, the stored cipher text, and the
// readings of edited, copied and deleted entries.
using System;
using System.IO;
using System.Text;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnGame.Tests
{
    public class SecurePrefsTests
    {
        const string Prefix = "SecurePrefsTests.";

        static string MainName(string key) { return SecurePrefs.Encrypt(key); }
        static string CheckName(string key) { return SecurePrefs.Encrypt(SecurePrefs.Encrypt(key) + SecurePrefs.CheckSuffix); }
        static string RandomName(string key) { return SecurePrefs.Encrypt(SecurePrefs.Encrypt(key) + SecurePrefs.RandomSuffix); }

        static void Delete(string key)
        {
            PlayerPrefs.DeleteKey(MainName(key));
            PlayerPrefs.DeleteKey(CheckName(key));
            PlayerPrefs.DeleteKey(RandomName(key));
        }

        static byte[] Hex(string hex)
        {
            byte[] bytes = new byte[hex.Length / 2];
            for (int i = 0; i < bytes.Length; ++i)
                bytes[i] = Convert.ToByte(hex.Substring(2 * i, 2), 16);
            return bytes;
        }

        // The test's fixture files (game/tests/fixtures), named by the test's environment.
        static string FixtureFolder()
        {
            return Environment.GetEnvironmentVariable("QUARN_GAME_FIXTURES") ?? Path.Combine(Application.dataPath, "GameFixtures");
        }

        [Test]
        public void TheSecretIsThisInstallationsOwnFile()
        {
            byte[] key = (byte[])SecurePrefs.key.Clone();
            string path = SecurePrefs.SecretFilePath();
            Check.True(path.EndsWith("/Library/Preferences/quarn.game.secure-prefs.key"), "beside the preferences store: " + path);
            byte[] stored = File.ReadAllBytes(path);
            Check.Equal(16, stored.Length, "key and IV");
            for (int i = 0; i < 8; ++i)
            {
                Check.Equal(stored[i], key[i], "key byte " + i);
                Check.Equal(stored[8 + i], SecurePrefs.iv[i], "IV byte " + i);
            }
            Check.False(Convert.ToBase64String(stored) == "AAAAAAAAAAAAAAAAAAAAAA==", "not all zero");
        }

        [Test]
        public void EncryptMatchesTheIndependentlyComputedCipherTexts()
        {
            byte[] key = SecurePrefs.key, iv = SecurePrefs.iv;
            SecurePrefs.UseSecret(Hex("0123456789abcdef"), Hex("fedcba9876543210"));
            try
            {
                string[] lines = File.ReadAllText(Path.Combine(FixtureFolder(), "des-cbc.txt"), Encoding.UTF8)
                                     .Split(new[] { '\n' }, StringSplitOptions.RemoveEmptyEntries);
                Check.Equal(7, lines.Length, "fixture lines");
                foreach (string line in lines)
                {
                    string[] pair = line.Split('\t');
                    Check.Equal(pair[1], SecurePrefs.Encrypt(pair[0]), "cipher of '" + pair[0] + "'");
                    Check.Equal(pair[0], SecurePrefs.Decrypt(pair[1]), "plain of '" + pair[0] + "'");
                }
            }
            finally
            {
                SecurePrefs.UseSecret(key, iv);
            }
        }

        [Test]
        public void DecryptOfUndecipherableTextGivesNull()
        {
            // Under the fixed key, so that the damaged block's padding is the same on every run.
            byte[] key = SecurePrefs.key, iv = SecurePrefs.iv;
            SecurePrefs.UseSecret(Hex("0123456789abcdef"), Hex("fedcba9876543210"));
            try
            {
                string good = SecurePrefs.Encrypt("12345678");
                foreach (string bad in new[] { "not base64!", "AAAA", good.Substring(0, 12) + "AAAAAAAAAAA=", Convert.ToBase64String(new byte[7]),
                                                   "VJzV4GcPb5w=" /* the bytes FF FE: not UTF-8 */ })
                    Check.True(SecurePrefs.Decrypt(bad) == null, "no text from '" + bad + "'");
            }
            finally
            {
                SecurePrefs.UseSecret(key, iv);
            }
        }

        [Test]
        public void IntsRoundTripThroughThreeEntries()
        {
            string key = Prefix + "zero";
            Delete(key);
            SecurePrefs.SetInt(key, 0);
            Check.Equal(0, SecurePrefs.GetInt(key), "0 reads back");
            Check.True(PlayerPrefs.HasKey(MainName(key)) && PlayerPrefs.HasKey(CheckName(key)) && PlayerPrefs.HasKey(RandomName(key)),
                       "main, check and random entries");
            Check.Equal(SecurePrefs.Encrypt("0"), PlayerPrefs.GetString(MainName(key), ""), "the main entry is E(value)");

            string never = Prefix + "never";
            Check.Equal(0, SecurePrefs.GetInt(never), "never written");
            Check.False(PlayerPrefs.HasKey(MainName(never)) || PlayerPrefs.HasKey(CheckName(never)) || PlayerPrefs.HasKey(RandomName(never)),
                        "reading creates nothing");

            foreach (int value in new[] { -1, -2048, int.MinValue, int.MaxValue, 131072 })
            {
                SecurePrefs.SetInt(key, value);
                Check.Equal(value, SecurePrefs.GetInt(key), "round trip " + value);
            }
            Delete(key);
        }

        [Test]
        public void TheSameValueTwiceKeepsTheMainEntryAndChangesTheCheck()
        {
            string key = Prefix + "twice";
            SecurePrefs.SetInt(key, 77);
            string main = PlayerPrefs.GetString(MainName(key), "");
            string check = PlayerPrefs.GetString(CheckName(key), "");
            string random = PlayerPrefs.GetString(RandomName(key), "");
            int differing = 0;
            // One write in 65536 draws the same random number again: a few tries make that moot.
            for (int i = 0; i < 3 && differing == 0; ++i)
            {
                SecurePrefs.SetInt(key, 77);
                Check.Equal(main, PlayerPrefs.GetString(MainName(key), ""), "same main entry");
                if (check != PlayerPrefs.GetString(CheckName(key), "") && random != PlayerPrefs.GetString(RandomName(key), ""))
                    differing++;
            }
            Check.Equal(1, differing, "fresh check and random entries");
            Check.Equal(77, SecurePrefs.GetInt(key), "still reads");
            Delete(key);
        }

        [Test]
        public void EditedCopiedOrMissingEntriesReadAsNoValue()
        {
            string a = Prefix + "a", b = Prefix + "b";
            SecurePrefs.SetInt(b, 999);

            SecurePrefs.SetInt(a, 5);
            PlayerPrefs.SetString(MainName(a), PlayerPrefs.GetString(MainName(b), ""));
            Check.Equal(0, SecurePrefs.GetInt(a), "another key's main entry");

            SecurePrefs.SetInt(a, 5);
            PlayerPrefs.DeleteKey(CheckName(a));
            Check.Equal(0, SecurePrefs.GetInt(a), "check entry deleted");

            SecurePrefs.SetInt(a, 5);
            PlayerPrefs.DeleteKey(RandomName(a));
            Check.Equal(0, SecurePrefs.GetInt(a), "random entry deleted");

            foreach (string edited in new[] { "not base64!", "AAAA", Convert.ToBase64String(Encoding.UTF8.GetBytes("abcdefgh")) })
                foreach (string name in new[] { MainName(a), CheckName(a), RandomName(a) })
                {
                    SecurePrefs.SetInt(a, 5);
                    PlayerPrefs.SetString(name, edited);
                    Check.Equal(0, SecurePrefs.GetInt(a), "an entry edited to '" + edited + "'");
                    Check.Equal("", SecurePrefs.GetString(a), "as a string");
                    Check.Equal(0f, SecurePrefs.GetFloat(a), "as a float");
                }

            SecurePrefs.SetInt(a, 5);
            Check.Equal(5, SecurePrefs.GetInt(a), "the next write mends all three");
            Delete(a);
            Delete(b);
        }

        [Test]
        public void FloatsStringsAndPairedInts()
        {
            string key = Prefix + "forms";
            SecurePrefs.SetFloat(key, 2.5f);
            Check.Bits(2.5f, SecurePrefs.GetFloat(key), "2.5");
            SecurePrefs.SetFloat(key, 1f / 3f);
            Check.Bits(0.3333333f, SecurePrefs.GetFloat(key), "a third through seven digits");
            SecurePrefs.SetFloat(key, -1e-10f);
            Check.Bits(-1e-10f, SecurePrefs.GetFloat(key), "exponent form");
            Check.Equal(0, SecurePrefs.GetInt(key), "a float text read as int");

            SecurePrefs.SetString(key, "Zoë 2048");
            Check.Equal("Zoë 2048", SecurePrefs.GetString(key), "string");
            Delete(key);

            string paired = Prefix + "paired";
            Check.Equal(0, SecurePrefs.GetIntPaired(paired), "never written");
            SecurePrefs.SetIntPaired(paired, -42);
            Check.Equal(-42, SecurePrefs.GetIntPaired(paired), "paired round trip");
            PlayerPrefs.SetString(MainName(paired), SecurePrefs.Encrypt("43"));
            Check.Equal(0, SecurePrefs.GetIntPaired(paired), "main entry edited");
            PlayerPrefs.SetString(CheckName(paired), "###");
            Check.Equal(0, SecurePrefs.GetIntPaired(paired), "copy not Base64");
            PlayerPrefs.DeleteKey(MainName(paired));
            PlayerPrefs.DeleteKey(CheckName(paired));
        }

        [Test]
        public void GameSettingsCounterAndIndexedValues()
        {
            Delete(GameSettings.counterKey);
            GameSettings.counterCache = -1;
            Check.True(GameSettings.AddToCounter(3), "add");
            Check.Equal(3, GameSettings.counterCache, "a fresh counter starts from 0");
            Check.False(GameSettings.SpendFromCounter(4), "more than the counter");
            Check.Equal(3, GameSettings.counterCache, "cache unchanged");
            Check.Equal(3, SecurePrefs.GetInt(GameSettings.counterKey), "stored value unchanged");
            Check.True(GameSettings.SpendFromCounter(3), "all of it");
            Check.Equal(0, SecurePrefs.GetInt(GameSettings.counterKey), "stored");
            GameSettings.counterCache = -1;
            SecurePrefs.SetInt(GameSettings.counterKey, 10);
            Check.True(GameSettings.SpendFromCounter(4), "loads first");
            Check.Equal(6, GameSettings.LoadCounter(), "stored after spending");
            Delete(GameSettings.counterKey);
            GameSettings.counterCache = -1;

            GameSettings.SetIndexedA(3, 33);
            Check.Equal(33, SecurePrefs.GetInt(GameSettings.indexedKeyA + "3"), "prefix followed by 3");
            Check.Equal(33, GameSettings.GetIndexedA(3), "read back");
            Check.Equal(0, GameSettings.GetIndexedB(3), "the other family");
            GameSettings.SetIndexedB(3, 44);
            GameSettings.SetSingle(55);
            Check.Equal(44, GameSettings.GetIndexedB(3), "family B");
            Check.Equal(55, GameSettings.GetSingle(), "single");
            GameSettings.SetValue("SecurePrefsTests.value", 9);
            Check.Equal(9, GameSettings.GetValue("SecurePrefsTests.value"), "named value");
            foreach (string key in new[] { GameSettings.indexedKeyA + "3", GameSettings.indexedKeyB + "3", GameSettings.singleKey, "SecurePrefsTests.value" })
                Delete(key);
        }

        [Test]
        public void ADamagedKeyIsKeptAsideAndReplacedOnlyWhenNoValueNeedsIt()
        {
            string folder = Path.Combine(Path.GetTempPath(), "securekey-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(folder);
            try
            {
                string path = Path.Combine(folder, "quarn.game.secure-prefs.key");
                string aside = path + ".damaged";
                bool unreadable;

                // No file and no enciphered value: a new secret, written.
                byte[] made = SecurePrefs.LoadOrCreateSecret(path, false, out unreadable);
                Check.False(unreadable, "first run");
                Check.Equal(Convert.ToBase64String(made), Convert.ToBase64String(File.ReadAllBytes(path)), "written");
                Check.Equal(Convert.ToBase64String(made), Convert.ToBase64String(SecurePrefs.LoadOrCreateSecret(path, true, out unreadable)), "read back");
                Check.False(unreadable, "a whole key");

                // A short key while values need it: kept aside as it was, no new key written.
                File.WriteAllBytes(path, new byte[] { 1, 2, 3, 4, 5, 6, 7, 8 });
                byte[] session = SecurePrefs.LoadOrCreateSecret(path, true, out unreadable);
                Check.True(unreadable, "the stored values cannot be read");
                Check.Equal(16, session.Length, "a secret for this run");
                Check.False(File.Exists(path), "no new key over the lost one");
                Check.Equal("AQIDBAUGBwg=", Convert.ToBase64String(File.ReadAllBytes(aside)), "the damaged key kept");

                // A missing key while values need it: still none written.
                SecurePrefs.LoadOrCreateSecret(path, true, out unreadable);
                Check.True(unreadable, "missing key");
                Check.False(File.Exists(path), "still no key");

                // A short key and no value that needs it: kept aside, and a new key made.
                File.WriteAllBytes(path, new byte[0]);
                byte[] fresh = SecurePrefs.LoadOrCreateSecret(path, false, out unreadable);
                Check.False(unreadable, "nothing to read");
                Check.Equal(Convert.ToBase64String(fresh), Convert.ToBase64String(File.ReadAllBytes(path)), "the new key");
                Check.Equal(0, File.ReadAllBytes(aside).Length, "the empty key kept aside");
            }
            finally
            {
                Directory.Delete(folder, true);
            }
        }

        [Test]
        public void StoringASecureValueMarksTheStoreAsKeyed()
        {
            PlayerPrefs.DeleteKey(SecurePrefs.KeyedMarker);
            SecurePrefs.SetInt(Prefix + "marked", 3);
            Check.Equal(1, PlayerPrefs.GetInt(SecurePrefs.KeyedMarker), "after SetInt");
            PlayerPrefs.DeleteKey(SecurePrefs.KeyedMarker);
            SecurePrefs.SetIntPaired(Prefix + "pair", 4);
            Check.Equal(1, PlayerPrefs.GetInt(SecurePrefs.KeyedMarker), "after SetIntPaired");
            Delete(Prefix + "marked");
            PlayerPrefs.DeleteKey(SecurePrefs.Encrypt(Prefix + "pair"));
            PlayerPrefs.DeleteKey(SecurePrefs.Encrypt(SecurePrefs.Encrypt(Prefix + "pair") + SecurePrefs.CheckSuffix));
        }
    }
}
