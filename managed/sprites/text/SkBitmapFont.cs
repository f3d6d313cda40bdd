using System.Collections.Generic;
using QuarnEngine;

/// One glyph of a bitmap font: its quad relative to the pen, its texture rectangle, the pen advance,
/// gradient coordinates and, for a packed font, the colour channel that holds it.
[System.Serializable]
public class SkFontChar
{
    public Vector2[] gradientUvs = new Vector2[4];
    public Vector3 p0;
    public Vector3 p1;
    public Vector3 uv0;
    public Vector3 uv1;
    public bool transposed;
    public float advance;
    public int channel;
}

[System.Serializable]
public class SkKernPair
{
    public int first;
    public int second;
    public float amount;
}

/// A bitmap font on a stored font object: glyphs by character code (or through a character map),
/// kerning pairs, line metrics and the material whose texture holds the glyphs. A font whose stored
/// tables are inconsistent logs one error and draws nothing.
public class SkBitmapFont : MonoBehaviour
{
    public SkFontChar[] glyphs;
    public List<int> mapKeys;
    public List<SkFontChar> mapValues;
    public string[] platformNames;
    public string[] platformGuids;
    [System.NonSerialized] public SkBitmapFont platformVariant;
    public SkSpriteCatalog packingCollection;
    [System.NonSerialized] public Dictionary<int, SkFontChar> glyphMap;
    public SkKernPair[] kerning;
    public Material material;
    [System.NonSerialized] public Material materialInstance;
    public int dataVersion;
    public float lineHeight;
    public bool hasPlatformVariants;
    public bool needsMaterialInstance;
    public bool packed;
    public bool premultiplied;
    public bool usesGlyphMap;
    public bool gradientTexture;
    public int gradientCount = 1;
    public Vector2 texelSize;
    public float pixelScaleA = 1f;
    public float pixelScaleB = 1f;

    // The tables the last check looked at, and what it found.
    [System.NonSerialized] object checkedGlyphs;
    [System.NonSerialized] object checkedKeys;
    [System.NonSerialized] int checkedCount = -1;
    [System.NonSerialized] bool checkedUsable;
    [System.NonSerialized] bool reportedBroken;

    public SkBitmapFont GetVariant()
    {
        // A font without variants that draws with its shared material is its own variant: what
        // the general path below gives, without its engine-object tests (labels ask every commit).
        if (!hasPlatformVariants && !needsMaterialInstance)
        {
            platformVariant = this;
            materialInstance = material;
            return this;
        }
        if (platformVariant == null || platformVariant.materialInstance == null)
        {
            if (hasPlatformVariants)
            {
                string guid = PlatformGuid();
                platformVariant = guid.Length == 0 ? null : SkAssetRegistry.LoadStoredAsset<SkBitmapFont>(guid);
            }
            else
            {
                platformVariant = this;
            }
            if (platformVariant != null)
                platformVariant.PrepareMaterial();
        }
        return platformVariant;
    }

    string PlatformGuid()
    {
        if (platformGuids == null || platformGuids.Length == 0)
            return "";
        string current = SkAssetRegistry.GetActivePlatformName();
        int found = platformNames == null ? -1 : System.Array.IndexOf(platformNames, current);
        string guid = found >= 0 && found < platformGuids.Length ? platformGuids[found] : null;
        if (string.IsNullOrEmpty(guid))
            guid = platformGuids[0];
        return guid ?? "";
    }

    public void PrepareMaterial()
    {
        if (!needsMaterialInstance)
        {
            materialInstance = material;
            return;
        }
        if (packingCollection != null)
        {
            SkSpriteCatalog inst = packingCollection.GetPlatformInst();
            if (inst != null && inst.drawMaterials == null)
                inst.InitInstances();
            Material[] shared = inst != null ? inst.materials : null;
            int slot = shared == null ? -1 : System.Array.IndexOf(shared, material);
            if (slot < 0 || inst.drawMaterials == null || slot >= inst.drawMaterials.Length)
            {
                Debug.LogError("Bitmap font \"" + name + "\": its material is not among its packing collection's materials", this);
                materialInstance = null;
                return;
            }
            materialInstance = inst.drawMaterials[slot];
            return;
        }
        if (materialInstance == null && material != null)
        {
            materialInstance = (Material)Object.Instantiate(material);
            materialInstance.hideFlags = (HideFlags)4;
        }
    }

    void OnDestroy()
    {
        ReleaseMaterial();
    }

    public void ReleaseMaterial()
    {
        if (needsMaterialInstance && packingCollection == null && materialInstance != null && materialInstance != material)
            Object.DestroyImmediate(materialInstance);
    }

    public void ForgetVariant()
    {
        if (hasPlatformVariants && platformVariant != null)
            platformVariant = null;
        materialInstance = null;
    }

    public void InitCharMap()
    {
        if (!usesGlyphMap || glyphMap != null || mapKeys == null || mapValues == null)
            return;
        glyphMap = new Dictionary<int, SkFontChar>(mapKeys.Count);
        int n = Mathf.Min(mapKeys.Count, mapValues.Count);
        for (int i = 0; i < n; i++)
            glyphMap[mapKeys[i]] = mapValues[i];
    }

    public void SetCharMap(Dictionary<int, SkFontChar> map)
    {
        mapKeys = new List<int>(map.Count);
        mapValues = new List<SkFontChar>(map.Count);
        foreach (KeyValuePair<int, SkFontChar> pair in map)
        {
            mapKeys.Add(pair.Key);
            mapValues.Add(pair.Value);
        }
        glyphMap = null;
    }

    /// True when the stored tables can be drawn from: a glyph table with a record in every slot
    /// (slot 0 included), or a character map of equal key and value lists that holds character 0.
    /// A broken font is reported once.
    public bool IsUsable()
    {
        object tableRef = usesGlyphMap ? (object)mapValues : glyphs;
        int count = usesGlyphMap ? (mapKeys == null ? -1 : mapKeys.Count) : (glyphs == null ? -1 : glyphs.Length);
        if (ReferenceEquals(tableRef, checkedGlyphs) && ReferenceEquals(mapKeys, checkedKeys) && count == checkedCount)
            return checkedUsable;
        checkedGlyphs = tableRef;
        checkedKeys = mapKeys;
        checkedCount = count;
        string fault = FindFault();
        checkedUsable = fault == null;
        if (fault != null && !reportedBroken)
        {
            reportedBroken = true;
            Debug.LogError("Bitmap font \"" + name + "\" cannot be drawn: " + fault, this);
        }
        return checkedUsable;
    }

    string FindFault()
    {
        if (usesGlyphMap)
        {
            if (mapKeys == null || mapValues == null || mapKeys.Count != mapValues.Count)
                return "its character map has key and value lists of unequal length";
            int zero = mapKeys.IndexOf(0);
            if (zero < 0)
                return "its character map has no character 0";
            for (int i = 0; i < mapValues.Count; i++)
                if (mapValues[i] == null)
                    return "its character map has an empty glyph";
            return null;
        }
        if (glyphs == null || glyphs.Length == 0)
            return "its glyph table has no slot 0";
        for (int i = 0; i < glyphs.Length; i++)
            if (glyphs[i] == null)
                return "its glyph table has an empty slot";
        return null;
    }

    /// The glyph of a character: a character without one takes character 0's.
    public SkFontChar GlyphOf(int code)
    {
        if (usesGlyphMap)
        {
            SkFontChar found;
            if (glyphMap.TryGetValue(code, out found))
                return found;
            return glyphMap[0];
        }
        if (code < 0 || code >= glyphs.Length)
            code = 0;
        return glyphs[code];
    }

    public bool HasGlyphFor(int code)
    {
        if (usesGlyphMap)
            return glyphMap.ContainsKey(code);
        return code >= 0 && code < glyphs.Length;
    }

    /// Makes the glyph map and checks the tables; false for a font that cannot be drawn.
    public bool PrepareGlyphs()
    {
        if (!IsUsable())
            return false;
        InitCharMap();
        return true;
    }
}

/// The stored source settings of a bitmap font (kept with the font's source object).
public class SkFontSource : MonoBehaviour
{
    public const int CurrentVersion = 1;

    public SkCollectionSizing sizing = SkCollectionSizing.FromPixelsPerMeter(100f);
    public int gradientCount = 1;
    public bool legacyUseKitCamera;
    public float legacyOrthoSize = 1f;
    public int legacyTargetHeight = 640;
    public int dataVersion;

    public void ConvertOldData()
    {
        if (dataVersion >= CurrentVersion)
            return;
        Debug.Log("Font source \"" + name + "\": converting data of version " + dataVersion.ToString());
        if (dataVersion == 0)
            sizing.SetFromLegacy(legacyUseKitCamera, legacyOrthoSize, legacyTargetHeight);
        dataVersion = CurrentVersion;
    }
}
