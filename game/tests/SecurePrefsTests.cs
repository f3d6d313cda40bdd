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

        static string TempFolder()
        {
            string folder = Path.Combine(Path.GetTempPath(), "securekey-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(folder);
            return folder;
        }

        static string B64(byte[] bytes) { return Convert.ToBase64String(bytes); }

        // The lines logged while `action` runs (each message's first line).
        static string[] Logged(Action action)
        {
            Native.BeginLogCapture();
            try
            {
                action();
            }
            finally
            {
                string[] texts = Native.EndLogCapture();
                for (int i = 0; i < texts.Length; ++i)
                    texts[i] = texts[i].Split('\n')[0];
                loggedTexts = texts;
            }
            return loggedTexts;
        }
        static string[] loggedTexts;

        // The three plain entries SecurePrefs keeps about its key, kept and put back around a test
        // that plays other keys' runs, with the key of this test host's home.
        sealed class KeyState : IDisposable
        {
            readonly byte[] key = SecurePrefs.key, iv = SecurePrefs.iv;
            readonly bool keyed = PlayerPrefs.HasKey(SecurePrefs.KeyedMarker), lost = PlayerPrefs.HasKey(SecurePrefs.LostMarker);
            readonly string check = PlayerPrefs.GetString(SecurePrefs.KeyCheckName, "");

            public void Dispose()
            {
                SecurePrefs.UseSecret(key, iv);
                if (keyed)
                    PlayerPrefs.SetInt(SecurePrefs.KeyedMarker, 1);
                else
                    PlayerPrefs.DeleteKey(SecurePrefs.KeyedMarker);
                if (lost)
                    PlayerPrefs.SetInt(SecurePrefs.LostMarker, 1);
                else
                    PlayerPrefs.DeleteKey(SecurePrefs.LostMarker);
                if (check.Length > 0)
                    PlayerPrefs.SetString(SecurePrefs.KeyCheckName, check);
                else
                    PlayerPrefs.DeleteKey(SecurePrefs.KeyCheckName);
                SecurePrefs.storedValuesUnreadable = false;
            }
        }

        [Test]
        public void AKeyFileThatCannotOpenTheStoredValuesIsToldKeptAsideAndReplaced()
        {
            string folder = TempFolder();
            try
            {
                string path = Path.Combine(folder, "quarn.game.secure-prefs.key");
                bool lost = true;
                byte[] right = SecurePrefs.LoadOrCreateSecret(path, "", false, out lost);
                Check.False(lost, "a first key");
                Check.Equal(B64(right), B64(File.ReadAllBytes(path)), "written");
                string check = CheckFor(right);

                // The right key, with or without a check to match (a store from before the check).
                foreach (string stored in new[] { check, "" })
                {
                    string[] quiet = Logged(() => Check.Equal(B64(right), B64(SecurePrefs.LoadOrCreateSecret(path, stored, true, out lost)), "the key"));
                    Check.False(lost, "the right key");
                    Check.Equal(0, quiet.Length, "nothing said for the right key");
                }

                // Each bad key file while values need the right one: told in one line, kept aside
                // under a name of its own, a new key made and written.
                byte[] other = (byte[])right.Clone();
                other[3] ^= 0x40;
                other[12] ^= 0x01;
                var cases = new[] {
                    new { what = "16 other bytes", bytes = other, said = " holds another key than the stored values'" },
                    new { what = "a weak key", bytes = new byte[16], said = " holds a weak key, which the cipher refuses" },
                    new { what = "cut to 8", bytes = new byte[] { 1, 2, 3, 4, 5, 6, 7, 8 }, said = " is damaged (not 16 bytes)" },
                    new { what = "empty", bytes = new byte[0], said = " is damaged (not 16 bytes)" },
                    new { what = "17 bytes", bytes = new byte[17], said = " is damaged (not 16 bytes)" },
                    new { what = "a folder", bytes = (byte[])null, said = " is a folder" },
                };
                int number = 0;
                foreach (var c in cases)
                {
                    string aside = path + ".damaged" + (number == 0 ? "" : "." + number);
                    ++number;
                    File.Delete(path);
                    if (c.bytes != null)
                        File.WriteAllBytes(path, c.bytes);
                    else
                        Directory.CreateDirectory(path);
                    byte[] made = null;
                    string[] said = Logged(() => made = SecurePrefs.LoadOrCreateSecret(path, check, true, out lost));
                    Check.True(lost, c.what + ": the stored values are lost");
                    Check.Equal(1, said.Length, c.what + ": one line");
                    Check.Equal("The stored scores could not be read: the key of the enciphered preferences " + path + c.said +
                                "; kept as " + aside + "; a new key is used from now on", said.Length > 0 ? said[0] : "", c.what);
                    Check.Equal(16, made.Length, c.what + ": a new key");
                    Check.False(B64(made) == B64(right), c.what + ": not the old key");
                    Check.Equal(B64(made), B64(File.ReadAllBytes(path)), c.what + ": the new key written");
                    if (c.bytes != null)
                        Check.Equal(B64(c.bytes), B64(File.ReadAllBytes(aside)), c.what + ": kept as it was");
                    else
                        Check.True(Directory.Exists(aside), c.what + ": the folder kept aside");
                }
                Check.True(File.Exists(path + ".damaged"), "the first copy is still there");

                // A missing key while values need it: told, nothing to keep aside.
                File.Delete(path);
                string[] missing = Logged(() => SecurePrefs.LoadOrCreateSecret(path, check, true, out lost));
                Check.True(lost, "missing key");
                Check.Equal("The stored scores could not be read: the key of the enciphered preferences " + path +
                            " is missing; a new key is used from now on", missing.Length == 1 ? missing[0] : string.Join("|", missing), "missing");

                // A bad key and no value that needs it: kept aside and replaced, nothing lost.
                File.WriteAllBytes(path, new byte[3]);
                string[] fresh = Logged(() => SecurePrefs.LoadOrCreateSecret(path, "", false, out lost));
                Check.False(lost, "nothing to read");
                Check.Equal("The key of the enciphered preferences " + path + " is damaged (not 16 bytes); kept as " + path +
                            ".damaged.6; a new key is used from now on", fresh.Length == 1 ? fresh[0] : string.Join("|", fresh), "no values");
                Check.Equal(16, File.ReadAllBytes(path).Length, "the new key");
            }
            finally
            {
                Directory.Delete(folder, true);
            }
        }

        static string CheckFor(byte[] secret)
        {
            byte[] key = SecurePrefs.key, iv = SecurePrefs.iv;
            byte[] k = new byte[8], v = new byte[8];
            Array.Copy(secret, 0, k, 0, 8);
            Array.Copy(secret, 8, v, 0, 8);
            SecurePrefs.UseSecret(k, v);
            try
            {
                return SecurePrefs.KeyCheck();
            }
            finally
            {
                SecurePrefs.UseSecret(key, iv);
            }
        }

        [Test]
        public void AfterALostKeyStoredValuesAreUnknownUntilWrittenAgain()
        {
            string folder = TempFolder();
            string best = Prefix + "best", other = Prefix + "other";
            using (new KeyState())
            {
                try
                {
                    string path = Path.Combine(folder, "quarn.game.secure-prefs.key");
                    // A fresh store of a fresh installation.
                    PlayerPrefs.DeleteKey(SecurePrefs.LostMarker);
                    PlayerPrefs.DeleteKey(SecurePrefs.KeyedMarker);
                    PlayerPrefs.DeleteKey(SecurePrefs.KeyCheckName);
                    // A run with its own key stores a best.
                    SecurePrefs.LoadSecret(path);
                    SecurePrefs.SetInt(best, 700);
                    SecurePrefs.SetInt(other, 5);
                    Check.Equal(SecurePrefs.KeyCheck(), PlayerPrefs.GetString(SecurePrefs.KeyCheckName, ""), "the key check beside the marker");
                    Check.False(SecurePrefs.IsUnknown(best), "a best of this key");

                    // The key file is replaced by 16 other bytes: the next run tells it once.
                    byte[] old = File.ReadAllBytes(path);
                    byte[] wrong = (byte[])old.Clone();
                    wrong[0] ^= 0x20;
                    File.WriteAllBytes(path, wrong);
                    string[] said = Logged(() => SecurePrefs.LoadSecret(path));
                    Check.Equal(1, said.Length, "one line");
                    Check.True(said.Length == 1 && said[0].StartsWith("The stored scores could not be read"), "told: " + string.Join("|", said));
                    Check.True(SecurePrefs.storedValuesUnreadable, "this run lost them");
                    Check.Equal(0, SecurePrefs.GetInt(best), "the old best cannot be read");
                    Check.True(SecurePrefs.IsUnknown(best), "and is unknown, not 0");
                    Check.True(SecurePrefs.IsUnknown(other), "every value of the old key");
                    Check.Equal(B64(wrong), B64(File.ReadAllBytes(path + ".damaged")), "the wrong key kept aside");
                    Check.False(B64(old) == B64(File.ReadAllBytes(path)), "a new key");

                    // A run that stores nothing: the next still cannot know the old best.
                    Check.Equal(0, Logged(() => SecurePrefs.LoadSecret(path)).Length, "the new key verifies: nothing said");
                    Check.False(SecurePrefs.storedValuesUnreadable, "nothing lost in this run");
                    Check.True(SecurePrefs.IsUnknown(best), "still unknown a run later");

                    // A best written under the new key is known and kept in later runs.
                    SecurePrefs.SetInt(best, 300);
                    Check.False(SecurePrefs.IsUnknown(best), "written again");
                    SecurePrefs.LoadSecret(path);
                    Check.Equal(300, SecurePrefs.GetInt(best), "kept in the next run");
                    Check.False(SecurePrefs.IsUnknown(best), "known in the next run");
                    Check.True(SecurePrefs.IsUnknown(other), "the value not written again stays unknown");

                    // An edited value of the new key is no lost key: it reads as 0 and is not unknown.
                    PlayerPrefs.SetString(MainName(best), SecurePrefs.Encrypt("999"));
                    Check.Equal(0, SecurePrefs.GetInt(best), "edited");
                    Check.False(SecurePrefs.IsUnknown(best), "an edited value is not unknown");
                }
                finally
                {
                    Delete(best);
                    Delete(other);
                    Directory.Delete(folder, true);
                }
            }
        }

        [Test]
        public void StoringASecureValueMarksTheStoreAsKeyed()
        {
            PlayerPrefs.DeleteKey(SecurePrefs.KeyedMarker);
            PlayerPrefs.DeleteKey(SecurePrefs.KeyCheckName);
            SecurePrefs.SetInt(Prefix + "marked", 3);
            Check.Equal(1, PlayerPrefs.GetInt(SecurePrefs.KeyedMarker), "after SetInt");
            Check.Equal(SecurePrefs.KeyCheck(), PlayerPrefs.GetString(SecurePrefs.KeyCheckName, ""), "the key check after SetInt");
            PlayerPrefs.DeleteKey(SecurePrefs.KeyedMarker);
            PlayerPrefs.DeleteKey(SecurePrefs.KeyCheckName);
            SecurePrefs.SetIntPaired(Prefix + "pair", 4);
            Check.Equal(1, PlayerPrefs.GetInt(SecurePrefs.KeyedMarker), "after SetIntPaired");
            Check.Equal(SecurePrefs.KeyCheck(), PlayerPrefs.GetString(SecurePrefs.KeyCheckName, ""), "the key check after SetIntPaired");
            Delete(Prefix + "marked");
            PlayerPrefs.DeleteKey(SecurePrefs.Encrypt(Prefix + "pair"));
            PlayerPrefs.DeleteKey(SecurePrefs.Encrypt(SecurePrefs.Encrypt(Prefix + "pair") + SecurePrefs.CheckSuffix));
        }
    }
}
