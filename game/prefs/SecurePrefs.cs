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
        byte[] secret = LoadOrCreateSecret(SecretFilePath(), PlayerPrefs.HasKey(KeyedMarker), out storedValuesUnreadable);
        if (storedValuesUnreadable)
            Debug.LogError("The stored scores could not be read: the key of the enciphered preferences (" + SecretFilePath() +
                           ") is missing or damaged");
        key = new byte[8];
        iv = new byte[8];
        Array.Copy(secret, 0, key, 0, 8);
        Array.Copy(secret, 8, iv, 0, 8);
    }

    // A plain entry set with the first enciphered value: without the key file's secret those
    // values cannot be read, so its presence forbids drawing a new secret over a lost one.
    public const string KeyedMarker = "quarn.secure-prefs.keyed";

    // True when this run could not read its secret although enciphered values are stored: they
    // read as no value, and this run's values are enciphered with a secret of this run only.
    public static bool storedValuesUnreadable;

    // The folder of the preferences store: Library/Preferences beside the Documents folder.
    public static string SecretFilePath()
    {
        string documents = Application.persistentDataPath;
        string home = Path.GetDirectoryName(documents.TrimEnd('/'));
        return Path.Combine(Path.Combine(Path.Combine(home, "Library"), "Preferences"), SecretFileName);
    }

    // The 16 secret bytes (key, then IV) of the file. A file that is there but not 16 bytes long (or
    // cannot be read) is damaged: it is moved aside to "<file>.damaged" with an error line, never
    // deleted. A fresh secret is drawn when the file gives none; it is written to the file only
    // when no enciphered value exists (`enciphered` false), since a new secret would hide the old
    // values for good; otherwise `unreadable` is set and the secret serves this run only.
    public static byte[] LoadOrCreateSecret(string path, bool enciphered, out bool unreadable)
    {
        unreadable = false;
        bool present = false;
        try
        {
            if (File.Exists(path))
            {
                present = true;
                byte[] stored = File.ReadAllBytes(path);
                if (stored.Length == 16)
                    return stored;
            }
        }
        catch (IOException)
        {
        }
        catch (UnauthorizedAccessException)
        {
        }
        if (present)
            KeepAside(path);
        byte[] secret = new byte[16];
        using (RandomNumberGenerator source = RandomNumberGenerator.Create())
            source.GetBytes(secret);
        if (enciphered)
        {
            unreadable = true;
            return secret;
        }
        try
        {
            Directory.CreateDirectory(Path.GetDirectoryName(path));
            string temporary = path + ".new";
            File.WriteAllBytes(temporary, secret);
            if (File.Exists(path))
                File.Delete(path);
            File.Move(temporary, path);
        }
        catch (IOException e)
        {
            Debug.LogError("The key of the enciphered preferences could not be written to " + path + ": " + e.Message);
        }
        catch (UnauthorizedAccessException e)
        {
            Debug.LogError("The key of the enciphered preferences could not be written to " + path + ": " + e.Message);
        }
        return secret;
    }

    static void KeepAside(string path)
    {
        string aside = path + ".damaged";
        try
        {
            if (File.Exists(aside))
                File.Delete(aside);
            File.Move(path, aside);
            Debug.LogError("The key of the enciphered preferences " + path + " is damaged; kept as " + aside);
        }
        catch (Exception e)
        {
            Debug.LogError("The key of the enciphered preferences " + path + " is damaged and cannot be kept aside: " + e.Message);
        }
    }

    // Replaces the key and IV for this run (a test's fixed secret).
    public static void UseSecret(byte[] newKey, byte[] newIv)
    {
        key = (byte[])newKey.Clone();
        iv = (byte[])newIv.Clone();
    }

    public static string Encrypt(string text)
    {
        using (DES engine = DES.Create())
        using (MemoryStream buffer = new MemoryStream())
        {
            using (CryptoStream cipher = new CryptoStream(buffer, engine.CreateEncryptor(key, iv), CryptoStreamMode.Write))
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
        PlayerPrefs.SetInt(KeyedMarker, 1);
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

    // The three entries of one value.
    static void SetText(string key, string value)
    {
        string k = Encrypt(key);
        string v = Encrypt(value);
        PlayerPrefs.SetString(k, v);
        string n = Encrypt(NonceSource.Next(0, 65536).ToString(CultureInfo.InvariantCulture));
        PlayerPrefs.SetString(Encrypt(k + RandomSuffix), Encrypt(n));
        PlayerPrefs.SetString(Encrypt(k + CheckSuffix), Encrypt(v + n));
        PlayerPrefs.SetInt(KeyedMarker, 1);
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
