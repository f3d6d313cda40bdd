using QuarnEngine;

/// A stored wrapper that makes an asset loadable from the resources by GUID
/// (Resources/&lt;SkKitNames.AssetLinkPrefix&gt;&lt;GUID&gt;).
public class SkAssetLink : ScriptableObject
{
    /// The asset the link stands for.
    public Object linked;
}

/// A named resource of the asset registry: its name and the GUID of its stored link.
[System.Serializable]
public class SkAssetEntry
{
    /// A stored path of the asset; kept, read by no code of the kit.
    public string storedPath = "";
    /// The name FindNamedAsset looks the asset up by.
    public string assetName = "";
    /// The asset's GUID, which names its stored link.
    public string guid = "";
}

/// An asset platform (a resolution class) and its scale.
[System.Serializable]
public class SkPlatformScale
{
    /// The platform's name, such as "2x".
    public string name = "";
    /// The platform's scale: 1, 2 or 4 for the kit's three platforms.
    public float scale = 1f;

    /// A platform with no name and scale 1.
    public SkPlatformScale()
    {
    }

    /// A platform of that name and scale.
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
    /// The asset platforms: "1x", "2x" and "4x" at scales 1, 2 and 4 by default.
    public SkPlatformScale[] platforms =
    {
        new SkPlatformScale(SkKitNames.PlatformNames[0], 1f),
        new SkPlatformScale(SkKitNames.PlatformNames[1], 2f),
        new SkPlatformScale(SkKitNames.PlatformNames[2], 4f),
    };
    /// The named resources FindNamedAsset looks up.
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

    /// The registry stored at Resources/sk/registry, loaded once and kept across levels; an empty new
    /// one when none is stored.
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

    /// The registry already loaded, else the stored one (not kept), else null.
    public static SkAssetRegistry GetLoadedInstance()
    {
        return instance != null ? instance : LoadStoredRegistry();
    }

    /// The asset platform variants are chosen for; empty until set, which picks each asset's first
    /// variant.
    public static string GetActivePlatformName()
    {
        return activePlatformName;
    }

    /// Sets the asset platform variants are chosen for; collections and fonts that resolved theirs
    /// already keep them until they forget their variant.
    public static void SetActivePlatformName(string name)
    {
        if (name != activePlatformName)
            activePlatformName = name;
    }

    /// The registry's platform of that name, or null (also without a registry).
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

    /// The asset stored under that GUID's link in the resources, when it is a T; else null.
    public static T LoadStoredAsset<T>(string guid) where T : Object
    {
        Object loaded = Resources.Load(SkKitNames.AssetLinkPrefix + guid, typeof(SkAssetLink));
        if (loaded == null || loaded.GetType() != typeof(SkAssetLink))
            return null;
        return ((SkAssetLink)loaded).linked as T;
    }

    /// LoadStoredAsset, after loading the registry.
    public static T FetchLinkedAsset<T>(string guid) where T : Object
    {
        GetInstance();
        return LoadStoredAsset<T>(guid);
    }

    /// The asset of the registry's first entry of that name, when it loads as a T; else null.
    public T FindNamedAsset<T>(string name) where T : Object
    {
        if (entries == null)
            return null;
        foreach (SkAssetEntry entry in entries)
            if (entry != null && entry.assetName == name)
                return LoadStoredAsset<T>(entry.guid);
        return null;
    }

    /// The named asset of the registry (loaded first when it is not), or null.
    public static T FetchNamedAsset<T>(string name) where T : Object
    {
        return GetInstance().FindNamedAsset<T>(name);
    }
}
