using System;
using System.IO;
using System.Reflection;
using QuarnEngine;

// The device services UI behaviours use: the stored effects volume and one-shot effect sounds
// through the scene's listener, web requests that never throw, an inclusive random integer,
// small data files in the persistent data folder and the clipboard text.
public static partial class UIKitHelpers
{
    static AudioListener cachedListener;
    static bool effectsVolumeLoaded;
    static float effectsVolume = 1f;
    static PropertyInfo copyBufferAccessor;

    // Back to the state of a fresh run: nothing read, no listener, no accessor.
    internal static void ForgetServiceState()
    {
        cachedListener = null;
        effectsVolumeLoaded = false;
        effectsVolume = 1f;
        copyBufferAccessor = null;
    }

    /// The effects volume stored in the preferences under "UIKitEffectsVolume" (1 when none is), read once and then kept.
    public static float GetEffectsVolume()
    {
        if (!effectsVolumeLoaded)
        {
            effectsVolumeLoaded = true;
            effectsVolume = PlayerPrefs.GetFloat(UIKitNames.EffectsVolumeKey, 1f);
        }
        return effectsVolume;
    }

    /// Sets the effects volume and stores it in the preferences, unless it is unchanged.
    public static void SetEffectsVolume(float value)
    {
        if (value == effectsVolume)
            return;
        effectsVolumeLoaded = true;
        effectsVolume = value;
        PlayerPrefs.SetFloat(UIKitNames.EffectsVolumeKey, value);
    }

    /// Plays a clip once at full volume and pitch, times the effects volume; see the three-argument form.
    public static AudioSource PlayEffect(AudioClip clip)
    {
        return PlayEffect(clip, 1f, 1f);
    }

    /// Plays a clip once at a volume, times the effects volume, and the normal pitch; see the three-argument form.
    public static AudioSource PlayEffect(AudioClip clip, float volume)
    {
        return PlayEffect(clip, volume, 1f);
    }

    /// Plays a clip once through an audio source on the scene's listener (a listener is added to the main camera when there is none), at a volume times the effects volume and a pitch; null when nothing plays (no clip, a volume of 0.01 or less, no enabled active listener).
    public static AudioSource PlayEffect(AudioClip clip, float volume, float pitch)
    {
        volume *= GetEffectsVolume();
        if (clip == null || volume <= 0.01f)
            return null;
        if (cachedListener == null)
        {
            cachedListener = (AudioListener)QuarnEngine.Object.FindObjectOfType(typeof(AudioListener));
            if (cachedListener == null)
            {
                Camera cam = Camera.main;
                if (cam == null)
                    cam = (Camera)QuarnEngine.Object.FindObjectOfType(typeof(Camera));
                if (cam != null)
                    cachedListener = cam.gameObject.AddComponent<AudioListener>();
            }
        }
        if (cachedListener == null || !cachedListener.enabled || !IsActive(cachedListener.gameObject))
            return null;
        AudioSource source = cachedListener.audio;
        if (source == null)
            source = cachedListener.gameObject.AddComponent<AudioSource>();
        source.pitch = pitch;
        source.PlayOneShot(clip, volume);
        return source;
    }

    /// Starts a web request for an address; null, with the error logged, when it cannot start.
    public static WWW StartWebRequest(string url)
    {
        try
        {
            return new WWW(url);
        }
        catch (Exception e)
        {
            Debug.LogError(e.Message);
            return null;
        }
    }

    /// Starts a web request posting a form (null: a plain request); null, with the error logged, when it cannot start.
    public static WWW StartWebRequest(string url, WebForm form)
    {
        if (form == null)
            return StartWebRequest(url);
        try
        {
            return new WWW(url, form);
        }
        catch (Exception e)
        {
            Debug.LogError(e.Message);
            return null;
        }
    }

    /// A random whole number from min to max, both included.
    public static int RandomInclusive(int min, int max)
    {
        if (min == max)
            return min;
        return QuarnEngine.Random.Range(min, max + 1);
    }

    /// Whether the platform lets the kit read and write data files (it does on this device).
    public static bool HasFileAccess()
    {
        int code = (int)Application.platform;
        return code != 3 && code != 5;
    }

    // The path of a data file, or null when the name is not a plain file name that stays inside
    // the persistent data folder: separators, "." and "..", and rooted names are refused.
    internal static string DataFilePath(string fileName)
    {
        if (string.IsNullOrEmpty(fileName) || fileName == "." || fileName == ".." ||
            fileName.IndexOf('/') >= 0 || fileName.IndexOf('\\') >= 0 || fileName.IndexOf('\0') >= 0 ||
            Path.IsPathRooted(fileName))
            return null;
        string folder = Application.persistentDataPath;
        if (string.IsNullOrEmpty(folder))
            return null;
        string path = folder + UIKitNames.PathSeparator + fileName;
        string root = Path.GetFullPath(folder).TrimEnd('/') + "/";
        string full = Path.GetFullPath(path);
        return full.StartsWith(root, StringComparison.Ordinal) && full.Length > root.Length ? path : null;
    }

    /// Writes bytes to a file of the persistent data folder (null bytes delete it); false when the name is no plain file name, there is no file access or the file cannot be opened (the error goes to the on-screen log).
    public static bool WriteDataFile(string fileName, byte[] bytes)
    {
        if (!HasFileAccess())
            return false;
        string path = DataFilePath(fileName);
        if (path == null)
            return false;
        if (bytes == null)
        {
            if (File.Exists(path))
                File.Delete(path);
            return true;
        }
        FileStream file;
        try
        {
            file = new FileStream(path, FileMode.Create, FileAccess.Write, FileShare.None, 8192);
        }
        catch (Exception e)
        {
            UIKitDebug.PrintLine(e.Message);
            return false;
        }
        using (file)
            file.Write(bytes, 0, bytes.Length);
        return true;
    }

    /// The bytes of a file of the persistent data folder; null when the name is no plain file name, the file is missing or there is no file access.
    public static byte[] ReadDataFile(string fileName)
    {
        if (!HasFileAccess())
            return null;
        string path = DataFilePath(fileName);
        if (path == null || !File.Exists(path))
            return null;
        return File.ReadAllBytes(path);
    }

    static PropertyInfo CopyBufferAccessor()
    {
        if (copyBufferAccessor == null)
            copyBufferAccessor = typeof(GUIUtility).GetProperty(UIKitNames.CopyBufferPropertyName,
                                                                BindingFlags.Static | BindingFlags.NonPublic);
        return copyBufferAccessor;
    }

    /// The clipboard text, or null when it is empty or cannot be reached.
    public static string GetClipboardText()
    {
        PropertyInfo accessor = CopyBufferAccessor();
        if (accessor == null)
            return null;
        string text = (string)accessor.GetValue(null, null);
        return string.IsNullOrEmpty(text) ? null : text;
    }

    /// Puts a text on the clipboard; does nothing when it cannot be reached.
    public static void SetClipboardText(string text)
    {
        PropertyInfo accessor = CopyBufferAccessor();
        if (accessor != null)
            accessor.SetValue(null, text, null);
    }
}
