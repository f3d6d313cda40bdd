using System.Collections.Generic;
using QuarnEngine;

/// The kit's localization service: one persistent table of the selected language's texts, read
/// from the text asset named like the language, the language remembered in the preferences and
/// each change broadcast to the screen roots so localized labels look their texts up again.
public class UILanguageTable : MonoBehaviour
{
    static UILanguageTable instance;

    /// The language used when the preferences name none ("English"); setting CurrentLanguage also sets it.
    public string startingLanguage = UIKitNames.DefaultLanguageName;
    /// The language texts, each named like its language; a language not among them is looked for in the resources.
    public TextAsset[] languageAssets;
    Dictionary<string, string> entries = new Dictionary<string, string>();
    string loadedLanguage;

    /// The table, found in the scene or made on an object of its own that survives level loads.
    public static UILanguageTable Instance
    {
        get
        {
            if (instance == null)
                instance = (UILanguageTable)Object.FindObjectOfType(typeof(UILanguageTable));
            if (instance == null)
            {
                GameObject go = new GameObject(UIKitNames.LanguageObjectName);
                Object.DontDestroyOnLoad(go);
                instance = go.AddComponent<UILanguageTable>();
            }
            return instance;
        }
    }

    internal static UILanguageTable Existing { get { return instance; } }

    /// The language whose texts are loaded, or null; setting it loads the text asset of that name, stores it in the preferences and tells the screen roots, and an unknown name empties the table and forgets the stored language.
    public string CurrentLanguage
    {
        get { return loadedLanguage; }
        set
        {
            if (value == loadedLanguage)
                return;
            startingLanguage = value;
            if (!string.IsNullOrEmpty(value))
            {
                if (languageAssets != null)
                    for (int i = 0; i < languageAssets.Length; ++i)
                    {
                        TextAsset asset = languageAssets[i];
                        if (asset != null && asset.name == value)
                        {
                            LoadLanguage(asset);
                            return;
                        }
                    }
                TextAsset found = (TextAsset)Resources.Load(value, typeof(TextAsset));
                if (found != null)
                {
                    LoadLanguage(found);
                    return;
                }
            }
            // Nothing of that name: no texts and no stored language. The loaded language is
            // forgotten too, so asking for the previous one again reloads it.
            entries.Clear();
            PlayerPrefs.DeleteKey(UIKitNames.LanguagePreferenceKey);
            loadedLanguage = null;
        }
    }

    /// The text under a key, preferring the key followed by " Mobile"; the key itself when the table has neither, null for null.
    public string Lookup(string key)
    {
        if (key == null)
            return null;
        string value;
        if (entries.TryGetValue(key + UIKitNames.PlatformKeySuffix, out value))
            return value;
        if (entries.TryGetValue(key, out value))
            return value;
        return key;
    }

    /// The text under a key in the table (made when there is none); the key itself when missing.
    public static string LookupText(string key)
    {
        UILanguageTable table = Instance;
        return table != null ? table.Lookup(key) : key;
    }

    void Awake()
    {
        if (instance == null)
        {
            instance = this;
            Object.DontDestroyOnLoad(gameObject);
            CurrentLanguage = PlayerPrefs.GetString(UIKitNames.LanguagePreferenceKey, startingLanguage);
            if (string.IsNullOrEmpty(loadedLanguage) && languageAssets != null)
                for (int i = 0; i < languageAssets.Length; ++i)
                    if (languageAssets[i] != null)
                    {
                        CurrentLanguage = languageAssets[i].name;
                        break;
                    }
        }
        else if (instance != this)
        {
            Object.DestroyImmediate(gameObject);
        }
    }

    void OnEnable()
    {
        if (instance == null)
            instance = this;
    }

    void OnDestroy()
    {
        if (instance == this)
            instance = null;
    }

    internal void LoadLanguage(TextAsset asset)
    {
        loadedLanguage = asset.name;
        PlayerPrefs.SetString(UIKitNames.LanguagePreferenceKey, loadedLanguage);
        entries = new UILineReader(asset).ReadTable();
        UIScreenRoot.BroadcastToRoots(UIKitNames.LanguageChangedMessage, this);
    }
}
