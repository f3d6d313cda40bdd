using QuarnEngine;

/// A stored wrapper that makes an asset loadable from the resources by GUID
/// (Resources/&lt;SkKitNames.AssetLinkPrefix&gt;&lt;GUID&gt;).
public class SkAssetLink : ScriptableObject
{
    public Object linked;
}

[System.Serializable]
public class SkAssetEntry
{
    public string storedPath = "";
    public string assetName = "";
    public string guid = "";
}

[System.Serializable]
public class SkPlatformScale
{
    public string name = "";
    public float scale = 1f;

    public SkPlatformScale()
    {
    }

    public SkPlatformScale(string name, float scale)
    {
        this.name = name;
        this.scale = scale;
    }
}

/// The kit's registry of asset platforms and named resources, and the loads by GUID and by name
/// that fonts and collections use to find their per-platform variants.
public class SkAssetRegistry : ScriptableObject
{
    public SkPlatformScale[] platforms =
    {
        new SkPlatformScale(SkKitNames.PlatformNames[0], 1f),
        new SkPlatformScale(SkKitNames.PlatformNames[1], 2f),
        new SkPlatformScale(SkKitNames.PlatformNames[2], 4f),
    };
    public SkAssetEntry[] entries = new SkAssetEntry[0];

    static SkAssetRegistry instance;
    static string activePlatformName = "";

    // The stored registry, exactly of this class, or none.
    static SkAssetRegistry LoadStoredRegistry()
    {
        Object loaded = Resources.Load(SkKitNames.RegistryPath, typeof(SkAssetRegistry));
        if (loaded == null || loaded.GetType() != typeof(SkAssetRegistry))
            return null;
        return (SkAssetRegistry)loaded;
    }

    public static SkAssetRegistry GetInstance()
    {
        if (instance == null)
        {
            instance = LoadStoredRegistry();
            if (instance == null)
                instance = ScriptableObject.CreateInstance<SkAssetRegistry>();
            Object.DontDestroyOnLoad(instance);
        }
        return instance;
    }

    public static SkAssetRegistry GetLoadedInstance()
    {
        return instance != null ? instance : LoadStoredRegistry();
    }

    public static string GetActivePlatformName()
    {
        return activePlatformName;
    }

    public static void SetActivePlatformName(string name)
    {
        if (name != activePlatformName)
            activePlatformName = name;
    }

    public static SkPlatformScale FindPlatform(string name)
    {
        SkAssetRegistry registry = GetLoadedInstance();
        if (registry == null || registry.platforms == null)
            return null;
        foreach (SkPlatformScale platform in registry.platforms)
            if (platform != null && platform.name == name)
                return platform;
        return null;
    }

    public static T LoadStoredAsset<T>(string guid) where T : Object
    {
        Object loaded = Resources.Load(SkKitNames.AssetLinkPrefix + guid, typeof(SkAssetLink));
        if (loaded == null || loaded.GetType() != typeof(SkAssetLink))
            return null;
        return ((SkAssetLink)loaded).linked as T;
    }

    public static T FetchLinkedAsset<T>(string guid) where T : Object
    {
        GetInstance();
        return LoadStoredAsset<T>(guid);
    }

    public T FindNamedAsset<T>(string name) where T : Object
    {
        if (entries == null)
            return null;
        foreach (SkAssetEntry entry in entries)
            if (entry != null && entry.assetName == name)
                return LoadStoredAsset<T>(entry.guid);
        return null;
    }

    public static T FetchNamedAsset<T>(string name) where T : Object
    {
        return GetInstance().FindNamedAsset<T>(name);
    }
}
