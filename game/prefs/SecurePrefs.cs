using System;
using System.Globalization;
using System.IO;
using System.Security.Cryptography;
using System.Text;
using QuarnEngine;

// Enciphered preference entries. Every secure value keeps three string entries in the preferences
// store: the enciphered value under the enciphered key, a random entry and a check entry that ties
// the two together, so that an edited, deleted or copied entry reads back as no value.
//
// Stored text: the UTF-8 text (no byte-order mark) enciphered with DES-CBC and PKCS#7 padding,
// encoded as standard Base64. The DES key and IV are this installation's own: drawn once from the
// system's secure random source and kept in a file beside the preferences store, never in the
// program.
//
// The key's own check: beside the plain marker that says enciphered values exist, the store keeps
// a fixed text enciphered with the key (KeyCheckName). A key file that is missing, damaged, not a
// regular file, or holds another key (16 other bytes) is told by it: the file is kept aside
// (numbered: ".damaged", ".damaged.1", ...), a new key is made and written, one line says that the
// stored scores could not be read, and the plain entry LostMarker stays in the store. From then on
// a value that has not been written again under the new key is unknown (IsUnknown): it still reads
// as 0, but the game does not take that 0 for a real value (no "new best" against a best it cannot
// read). A single edited or copied value is no lost key: it reads as 0, as before.
public static class SecurePrefs
{
    public const string CheckSuffix = "#chk";
    public const string RandomSuffix = "#rnd";
    const string SecretFileName = "quarn.game.secure-prefs.key";

    public static byte[] key;
    public static byte[] iv;

    static readonly UTF8Encoding Text = new UTF8Encoding(false, true);
    static readonly System.Random NonceSource = new System.Random();

    static SecurePrefs()
    {
        LoadSecret(SecretFilePath());
    }

    // Nothing but the class's first use: its key is read (or a lost one told and replaced) now.
    public static void Open()
    {
    }

    // A plain entry set with the first enciphered value: without the key file's secret those
    // values cannot be read.
    public const string KeyedMarker = "quarn.secure-prefs.keyed";

    // A plain string entry beside the marker: KeyCheckText enciphered with the key, which tells the
    // right key from any other.
    public const string KeyCheckName = "quarn.secure-prefs.keycheck";
    const string KeyCheckText = "quarn.secure-prefs.keycheck";

    // A plain entry set when the key of stored values was lost: the values not written again since
    // are unknown.
    public const string LostMarker = "quarn.secure-prefs.lost";

    // True when this run found the key of the stored values lost (and made a new one).
    public static bool storedValuesUnreadable;

    // The folder of the preferences store: Library/Preferences beside the Documents folder.
    public static string SecretFilePath()
    {
        string documents = Application.persistentDataPath;
        string home = Path.GetDirectoryName(documents.TrimEnd('/'));
        return Path.Combine(Path.Combine(Path.Combine(home, "Library"), "Preferences"), SecretFileName);
    }

    // Takes the key of the file at `path` (a new one when it is lost) for the enciphered entries,
    // as the class does at its first use, and marks the store: the key check beside the marker
    // where values exist, the lost marker when their key was lost.
    public static void LoadSecret(string path)
    {
        bool enciphered = PlayerPrefs.HasKey(KeyedMarker) || PlayerPrefs.HasKey(KeyCheckName);
        string check = PlayerPrefs.GetString(KeyCheckName, "");
        bool lost;
        byte[] secret = LoadOrCreateSecret(path, check, enciphered, out lost);
        storedValuesUnreadable = lost;
        key = new byte[8];
        iv = new byte[8];
        Array.Copy(secret, 0, key, 0, 8);
        Array.Copy(secret, 8, iv, 0, 8);
        if (lost)
            PlayerPrefs.SetInt(LostMarker, 1);
        if (enciphered && check != KeyCheck())
            PlayerPrefs.SetString(KeyCheckName, KeyCheck());
    }

    // The key check of the present key.
    public static string KeyCheck()
    {
        return EncryptWith(KeyCheckText, key, iv);
    }

    // The 16 secret bytes (key, then IV) of the file at `path`. `storedCheck` is the store's key
    // check (empty when none is stored yet) and `enciphered` whether enciphered values exist.
    //
    // A file of 16 bytes whose key matches the check (or with no check to match) is the key. Any
    // other (missing, not 16 bytes, not a regular file, another key, a weak DES key the cipher
    // would refuse) is replaced: what stood at
    // the path is kept aside under the first free name of "<file>.damaged", "<file>.damaged.1",
    // ... (never over an earlier copy), a fresh secret is drawn and written, and one line says so.
    // `lost` is set when enciphered values existed: they cannot be read with the new key.
    public static byte[] LoadOrCreateSecret(string path, string storedCheck, bool enciphered, out bool lost)
    {
        lost = false;
        RegularFile.Result result;
        byte[] stored = null;
        try
        {
            stored = RegularFile.ReadAllBytes(path, 16, out result);
        }
        catch (ArgumentException)
        {
            result = RegularFile.Result.Failed;
        }
        string problem;
        if (stored != null && stored.Length == 16 && IsWeak(stored))
            problem = "holds a weak key, which the cipher refuses";
        else if (stored != null && stored.Length == 16)
        {
            if (storedCheck.Length == 0 || CheckOf(stored) == storedCheck)
                return stored;
            problem = "holds another key than the stored values'";
        }
        else if (result == RegularFile.Result.Missing)
            problem = enciphered ? "is missing" : null;
        else if (result == RegularFile.Result.Read || result == RegularFile.Result.TooLarge)
            problem = "is damaged (not 16 bytes)";
        else
            problem = RegularFile.Describe(result);

        string aside = result == RegularFile.Result.Missing ? null : KeepAside(path);
        byte[] secret = new byte[16];
        using (RandomNumberGenerator source = RandomNumberGenerator.Create())
            do
                source.GetBytes(secret);
            while (IsWeak(secret));
        string written = WriteSecret(path, secret);
        lost = enciphered;
        if (problem == null && written == null)
            return secret;
        string line = (enciphered ? "The stored scores could not be read: the key of the enciphered preferences "
                                  : "The key of the enciphered preferences ") + path;
        if (problem != null)
            line += " " + problem;
        if (result != RegularFile.Result.Missing)
            line += aside != null ? "; kept as " + aside : "; it cannot be kept aside";
        line += written == null ? "; a new key is used from now on" : "; a new key cannot be written (" + written + ") and serves this run only";
        Debug.LogError(line);
        return secret;
    }

    // A DES key the cipher refuses (weak or semi-weak: enciphering twice gives the plain text back),
    // which would make every Encrypt throw.
    static bool IsWeak(byte[] secret)
    {
        byte[] k = new byte[8];
        Array.Copy(secret, 0, k, 0, 8);
        return DES.IsWeakKey(k) || DES.IsSemiWeakKey(k);
    }

    static string CheckOf(byte[] secret)
    {
        byte[] k = new byte[8], v = new byte[8];
        Array.Copy(secret, 0, k, 0, 8);
        Array.Copy(secret, 8, v, 0, 8);
        return EncryptWith(KeyCheckText, k, v);
    }

    // Writes the secret to a fresh temporary file beside `path`, then moves it to `path`. Null when
    // written; otherwise the reason.
    static string WriteSecret(string path, byte[] secret)
    {
        try
        {
            Directory.CreateDirectory(Path.GetDirectoryName(path));
            string temporary = path + ".new";
            // A leftover is removed unopened (it could be anything, even a pipe); the new file is
            // created exclusively.
            if (File.Exists(temporary))
                File.Delete(temporary);
            using (FileStream file = new FileStream(temporary, FileMode.CreateNew, FileAccess.Write))
            {
                file.Write(secret, 0, secret.Length);
                file.Flush(true);
            }
            if (File.Exists(path))
                File.Delete(path);
            File.Move(temporary, path);
            return null;
        }
        catch (IOException e)
        {
            return e.Message;
        }
        catch (UnauthorizedAccessException e)
        {
            return e.Message;
        }
    }

    // Moves what stands at `path` (a file, a link, a pipe, a folder) to the first free name of
    // "<path>.damaged", "<path>.damaged.1", ...; the name, or null when it cannot be moved.
    static string KeepAside(string path)
    {
        for (int number = 0; number < 10000; ++number)
        {
            string aside = number == 0 ? path + ".damaged" : path + ".damaged." + number.ToString(CultureInfo.InvariantCulture);
            if (File.Exists(aside) || Directory.Exists(aside))
                continue;
            try
            {
                if (Directory.Exists(path))
                    Directory.Move(path, aside);
                else
                    File.Move(path, aside);
                return aside;
            }
            catch (IOException)
            {
                if (!File.Exists(aside) && !Directory.Exists(aside))
                    return null;
            }
            catch (UnauthorizedAccessException)
            {
                return null;
            }
        }
        return null;
    }

    // True when the value of `key` is unknown: the key of the stored values was lost, and no value
    // has been written for `key` since. GetInt then gives 0, which is not a value that was stored.
    public static bool IsUnknown(string key)
    {
        return PlayerPrefs.GetInt(LostMarker, 0) != 0 && PlayerPrefs.GetString(Encrypt(key), "").Length == 0;
    }

    // Replaces the key and IV for this run (a test's fixed secret).
    public static void UseSecret(byte[] newKey, byte[] newIv)
    {
        key = (byte[])newKey.Clone();
        iv = (byte[])newIv.Clone();
    }

    public static string Encrypt(string text)
    {
        return EncryptWith(text, key, iv);
    }

    static string EncryptWith(string text, byte[] withKey, byte[] withIv)
    {
        using (DES engine = DES.Create())
        using (MemoryStream buffer = new MemoryStream())
        {
            using (CryptoStream cipher = new CryptoStream(buffer, engine.CreateEncryptor(withKey, withIv), CryptoStreamMode.Write))
            using (StreamWriter writer = new StreamWriter(cipher, new UTF8Encoding(false)))
            {
                writer.Write(text);
                writer.Flush();
                cipher.FlushFinalBlock();
                writer.Flush();
                return Convert.ToBase64String(buffer.GetBuffer(), 0, (int)buffer.Length);
            }
        }
    }

    // The plain text, or null when the text is not Base64, does not decipher (bad length or padding)
    // or is not UTF-8: an edited entry reads as no value instead of throwing.
    public static string Decrypt(string text)
    {
        byte[] bytes;
        try
        {
            bytes = Convert.FromBase64String(text);
        }
        catch (FormatException)
        {
            return null;
        }
        try
        {
            using (DES engine = DES.Create())
            using (ICryptoTransform decryptor = engine.CreateDecryptor(key, iv))
            {
                byte[] plain = decryptor.TransformFinalBlock(bytes, 0, bytes.Length);
                return Text.GetString(plain);
            }
        }
        catch (CryptographicException)
        {
            return null;
        }
        catch (ArgumentException)
        {
            // Invalid UTF-8 (DecoderFallbackException) and lengths the transform refuses.
            return null;
        }
    }

    public static void SetInt(string key, int value)
    {
        SetText(key, value.ToString(CultureInfo.InvariantCulture));
    }

    public static int GetInt(string key)
    {
        string v = GetText(key);
        int value;
        if (v != null && int.TryParse(v, NumberStyles.Integer, CultureInfo.InvariantCulture, out value))
            return value;
        return 0;
    }

    public static void SetFloat(string key, float value)
    {
        SetText(key, value.ToString("G7", CultureInfo.InvariantCulture));
    }

    public static float GetFloat(string key)
    {
        string v = GetText(key);
        float value;
        if (v != null && float.TryParse(v, NumberStyles.Float, CultureInfo.InvariantCulture, out value))
            return value;
        return 0f;
    }

    public static void SetString(string key, string value)
    {
        SetText(key, value);
    }

    public static string GetString(string key)
    {
        return GetText(key) ?? "";
    }

    public static void SetIntPaired(string key, int value)
    {
        string k = Encrypt(key);
        string v = Encrypt(value.ToString(CultureInfo.InvariantCulture));
        PlayerPrefs.SetString(k, v);
        PlayerPrefs.SetString(Encrypt(k + CheckSuffix), Encrypt(v));
        MarkKeyed();
    }

    public static int GetIntPaired(string key)
    {
        string k = Encrypt(key);
        string main = PlayerPrefs.GetString(k, "");
        string copy = PlayerPrefs.GetString(Encrypt(k + CheckSuffix), "");
        if (main.Length == 0 || copy.Length == 0)
            return 0;
        string v = Decrypt(main);
        string inner = Decrypt(copy);
        string c = inner != null ? Decrypt(inner) : null;
        int value;
        if (v != null && c != null && string.Equals(v, c, StringComparison.Ordinal) &&
            int.TryParse(v, NumberStyles.Integer, CultureInfo.InvariantCulture, out value))
            return value;
        return 0;
    }

    // The marker of enciphered values and, beside it, the key's check.
    static void MarkKeyed()
    {
        PlayerPrefs.SetInt(KeyedMarker, 1);
        PlayerPrefs.SetString(KeyCheckName, KeyCheck());
    }

    // The three entries of one value.
    static void SetText(string key, string value)
    {
        string k = Encrypt(key);
        string v = Encrypt(value);
        PlayerPrefs.SetString(k, v);
        string n = Encrypt(NonceSource.Next(0, 65536).ToString(CultureInfo.InvariantCulture));
        PlayerPrefs.SetString(Encrypt(k + RandomSuffix), Encrypt(n));
        PlayerPrefs.SetString(Encrypt(k + CheckSuffix), Encrypt(v + n));
        MarkKeyed();
    }

    // The value text when all three entries are present and agree; null otherwise.
    static string GetText(string key)
    {
        string k = Encrypt(key);
        string s = PlayerPrefs.GetString(k, "");
        if (s.Length == 0)
            return null;
        string c = PlayerPrefs.GetString(Encrypt(k + CheckSuffix), "");
        if (c.Length == 0)
            return null;
        string v = Decrypt(s);
        string cc = Decrypt(c);
        string r = PlayerPrefs.GetString(Encrypt(k + RandomSuffix), "");
        if (r.Length == 0)
            return null;
        string rr = Decrypt(r);
        if (v == null || cc == null || rr == null || rr.Length == 0)
            return null;
        int i = cc.LastIndexOf(rr, StringComparison.Ordinal);
        if (i < 0)
            return null;
        string p = Decrypt(cc.Substring(0, i));
        return p != null && string.Equals(v, p, StringComparison.Ordinal) ? v : null;
    }
}
