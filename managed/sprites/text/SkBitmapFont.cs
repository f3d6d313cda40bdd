using System.Collections.Generic;
using QuarnEngine;

/// One glyph of a bitmap font: its quad relative to the pen, its texture rectangle, the pen advance,
/// gradient coordinates and, for a packed font, the colour channel that holds it.
[System.Serializable]
public class SkFontChar
{
    /// The glyph's four corner coordinates in the font's gradient texture (the label's gradient index shifts
    /// their x).
    public Vector2[] gradientUvs = new Vector2[4];
    /// The quad's upper-left corner relative to the pen, in font units before the label's scale.
    public Vector3 p0;
    /// The quad's lower-right corner relative to the pen, in font units before the label's scale.
    public Vector3 p1;
    /// The texture coordinates (x and y) of the quad's upper-left corner.
    public Vector3 uv0;
    /// The texture coordinates (x and y) of the quad's lower-right corner.
    public Vector3 uv1;
    /// Whether the glyph is stored turned in the texture: its first and last corners swap texture coordinates.
    public bool transposed;
    /// How far the pen moves on after the glyph, in font units (the label's spacing and x scale apply on top).
    public float advance;
    /// For a packed font, the colour channel holding the glyph: 0 blue, 1 green, 2 red, 3 alpha (other values
    /// are clamped).
    public int channel;
}

/// A kerning pair of a bitmap font: the extra pen advance between two given characters.
[System.Serializable]
public class SkKernPair
{
    /// The character code of the pair's first character.
    public int first;
    /// The character code of the character that follows it.
    public int second;
    /// The extra advance after the first character, in font units (times the label's x scale); negative draws
    /// the two closer.
    public float amount;
}

/// A bitmap font on a stored font object: glyphs by character code (or through a character map),
/// kerning pairs, line metrics and the material whose texture holds the glyphs. A font whose stored
/// tables are inconsistent logs one error and draws nothing.
public class SkBitmapFont : MonoBehaviour
{
    /// The glyph table indexed by character code, used when usesGlyphMap is off; slot 0 stands in for codes
    /// beyond it.
    public SkFontChar[] glyphs;
    /// The character codes of the character map (used when usesGlyphMap is on), in step with mapValues.
    public List<int> mapKeys;
    /// The glyphs of the character map, in step with mapKeys.
    public List<SkFontChar> mapValues;
    /// The asset platform names that have a variant of this font, in step with platformGuids.
    public string[] platformNames;
    /// The GUIDs of the stored variants of this font, one per platform name; the first stands in for a platform
    /// not listed.
    public string[] platformGuids;
    /// The font GetVariant chose for the active platform (this one when it has no variants); not stored.
    [System.NonSerialized] public SkBitmapFont platformVariant;
    /// The sprite collection whose atlas holds the glyphs, or null; with one, the font draws with that
    /// collection's material instance.
    public SkSpriteCatalog packingCollection;
    /// The character map as a dictionary, made from mapKeys and mapValues by InitCharMap; not stored.
    [System.NonSerialized] public Dictionary<int, SkFontChar> glyphMap;
    /// The kerning pairs, applied by labels that turn kerning on; null for none.
    public SkKernPair[] kerning;
    /// The material whose texture holds the glyphs.
    public Material material;
    /// The material labels draw with: the shared material, the font's own copy or the packing collection's
    /// instance (see PrepareMaterial); not stored.
    [System.NonSerialized] public Material materialInstance;
    /// The version of the stored font data: from 2 on, centred text snaps to texels; below 1, FitToPixels
    /// reports the font too old.
    public int dataVersion;
    /// The distance between two lines of text, in font units (before the label's line spacing and y scale).
    public float lineHeight;
    /// Whether GetVariant loads the stored variant of this font for the active asset platform.
    public bool hasPlatformVariants;
    /// Whether the font draws with its own copy of its material (or the packing collection's instance) in place
    /// of the shared material.
    public bool needsMaterialInstance;
    /// Whether the glyphs are packed into the texture's colour channels: each glyph's vertex colour then picks
    /// its channel, and the label's colours are not applied.
    public bool packed;
    /// Whether the texture's colours are premultiplied by alpha: labels premultiply their colours to match.
    public bool premultiplied;
    /// Whether glyphs are found through the character map (mapKeys, mapValues) in place of the glyph table.
    public bool usesGlyphMap;
    /// Whether the material has a gradient texture: label meshes then carry a second set of texture coordinates
    /// into it.
    public bool gradientTexture;
    /// The number of gradients laid side by side in the gradient texture (below 1 counts as 1); a label's
    /// gradient index picks one.
    public int gradientCount = 1;
    /// The size of one texel of the glyph texture in font units: centred text snaps to it and a label's wrap
    /// width counts in it.
    public Vector2 texelSize;
    /// The first factor FitToPixels applies to the camera's pixel size, with a kit camera or the main camera.
    public float pixelScaleA = 1f;
    /// The second factor FitToPixels applies, with a kit camera only.
    public float pixelScaleB = 1f;

    // The tables the last check looked at, and what it found.
    [System.NonSerialized] object checkedGlyphs;
    [System.NonSerialized] object checkedKeys;
    [System.NonSerialized] int checkedCount = -1;
    [System.NonSerialized] bool checkedUsable;
    [System.NonSerialized] bool reportedBroken;

    /// The font to draw with on the active asset platform, its material prepared: this font, or its stored
    /// variant for the platform (null when that cannot be loaded).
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

    /// Sets materialInstance: the shared material, the packing collection's instance of it (null, with an error
    /// logged, when the collection lacks it) or a copy made once.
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

    /// Destroys the material copy this font made for itself (OnDestroy does it); a shared or collection
    /// material stays.
    public void ReleaseMaterial()
    {
        if (needsMaterialInstance && packingCollection == null && materialInstance != null && materialInstance != material)
            Object.DestroyImmediate(materialInstance);
    }

    /// Drops the material instance and, for a font with platform variants, the chosen variant, so that the next
    /// GetVariant chooses again.
    public void ForgetVariant()
    {
        if (hasPlatformVariants && platformVariant != null)
            platformVariant = null;
        materialInstance = null;
    }

    /// Makes glyphMap from mapKeys and mapValues, once, for a font that uses a character map.
    public void InitCharMap()
    {
        if (!usesGlyphMap || glyphMap != null || mapKeys == null || mapValues == null)
            return;
        glyphMap = new Dictionary<int, SkFontChar>(mapKeys.Count);
        int n = Mathf.Min(mapKeys.Count, mapValues.Count);
        for (int i = 0; i < n; i++)
            glyphMap[mapKeys[i]] = mapValues[i];
    }

    /// Stores a character map as mapKeys and mapValues; glyphMap is made anew by the next InitCharMap.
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

    /// Whether the font has a glyph of its own for that character code (not character 0's stand-in); a
    /// character map must be made first (PrepareGlyphs).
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
    /// The version of the source data that ConvertOldData brings older data up to.
    public const int CurrentVersion = 1;

    /// How the font's texels are sized in world units (100 pixels per unit unless set).
    public SkCollectionSizing sizing = SkCollectionSizing.FromPixelsPerMeter(100f);
    /// The number of gradients the font's gradient texture is built with.
    public int gradientCount = 1;
    /// Older source data: whether the font was sized for the kit camera; ConvertOldData turns it into sizing.
    public bool legacyUseKitCamera;
    /// Older source data: the orthographic size the font was sized for; ConvertOldData turns it into sizing.
    public float legacyOrthoSize = 1f;
    /// Older source data: the screen height in pixels the font was sized for; ConvertOldData turns it into
    /// sizing.
    public int legacyTargetHeight = 640;
    /// The version of the stored source data; ConvertOldData brings older data up to CurrentVersion.
    public int dataVersion;

    /// Brings source data older than CurrentVersion up to date once, logging it: version 0's legacy camera
    /// settings become sizing.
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
