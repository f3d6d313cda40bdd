using System.Collections.Generic;
using QuarnEngine;

/// A sprite collection: the definitions every sprite draws from, their materials and textures,
/// the sizing the collection was built for, and its per-platform variants.
public class SkSpriteCatalog : MonoBehaviour
{
    public SkSpriteEntry[] definitions = new SkSpriteEntry[0];
    [System.NonSerialized] public Dictionary<string, int> nameIndex;
    public Material builtMaterial;
    public Material[] materials = new Material[0];
    [System.NonSerialized] public Material[] drawMaterials;
    [System.NonSerialized] public Texture2D[] decodedTextures = new Texture2D[0];
    public Texture[] textures = new Texture[0];
    public TextAsset[] textureBytes = new TextAsset[0];
    public string collectionName = "";
    public string[] platformNames = new string[0];
    public string[] platformIds = new string[0];
    [System.NonSerialized] public SkSpriteCatalog platformInst;
    public int version;
    [System.NonSerialized] public bool materialSlotsReady;
    public bool texturesFromBytes;
    public bool colorsPremultiplied;
    public int textureFilter = 1;
    public bool textureMipmaps;
    public float orthoSizeReciprocal = 1f;
    public float designHalfHeight = 1f;
    public int buildStamp;
    public bool hasVariants;
    public bool ownsResources;

    /// Stored with the collection, read by no code of the kit: the authoring source object and
    /// two authoring labels.
    public Object sourceObject;
    public string sourcePath = "";
    public string sourceLabel = "";

    public SkSpriteCatalog GetPlatformInst()
    {
        if (platformInst == null)
        {
            if (!hasVariants)
                platformInst = this;
            else
                platformInst = SkAssetRegistry.LoadStoredAsset<SkSpriteCatalog>(VariantId());
        }
        // A variant that cannot be loaded leaves the caller with this collection; resolving is
        // tried again at the next look-up.
        if (platformInst == null)
            return this;
        platformInst.InitInstances();
        return platformInst;
    }

    // The identifier of the variant for the current platform name, or the first one.
    string VariantId()
    {
        string platform = SkAssetRegistry.GetActivePlatformName();
        if (platformIds == null || platformIds.Length == 0)
            return "";
        if (platformNames != null)
        {
            for (int i = 0; i < platformNames.Length && i < platformIds.Length; i++)
            {
                if (string.CompareOrdinal(platformNames[i], platform) == 0)
                {
                    if (platformIds[i].Length != 0)
                        return platformIds[i];
                    break;
                }
            }
        }
        return platformIds[0];
    }

    public void InitInstances()
    {
        if (drawMaterials != null)
            return;
        if (definitions == null)
            definitions = new SkSpriteEntry[0];
        if (materials == null)
            materials = new Material[0];
        drawMaterials = new Material[materials.Length];
        if (texturesFromBytes)
        {
            if (textureBytes != null && textureBytes.Length > 0)
            {
                decodedTextures = new Texture2D[textureBytes.Length];
                for (int i = 0; i < textureBytes.Length; i++)
                {
                    Texture2D texture = new Texture2D(4, 4, TextureFormat.ARGB32, textureMipmaps);
                    texture.LoadImage(textureBytes[i].bytes);
                    texture.filterMode = (FilterMode)textureFilter;
                    decodedTextures[i] = texture;
                }
            }
            for (int i = 0; i < materials.Length; i++)
            {
                Material copy = materials[i] != null ? Object.Instantiate(materials[i]) as Material : null;
                drawMaterials[i] = copy;
                if (copy != null && decodedTextures != null && i < decodedTextures.Length)
                    copy.mainTexture = decodedTextures[i];
            }
            foreach (SkSpriteEntry definition in definitions)
                definition.drawMaterial = definition.materialSlot >= 0 && definition.materialSlot < drawMaterials.Length
                    ? drawMaterials[definition.materialSlot] : null;
        }
        else
        {
            for (int i = 0; i < materials.Length; i++)
                drawMaterials[i] = materials[i];
            foreach (SkSpriteEntry definition in definitions)
                definition.drawMaterial = definition.material;
        }
    }

    public int Count
    {
        get { return GetPlatformInst().definitions.Length; }
    }

    void BuildNameIndex()
    {
        if (nameIndex != null)
            return;
        nameIndex = new Dictionary<string, int>(definitions.Length);
        for (int i = 0; i < definitions.Length; i++)
            nameIndex[definitions[i].name] = i;
    }

    public int IndexOfNameOr(string name, int defaultIndex)
    {
        SkSpriteCatalog inst = GetPlatformInst();
        inst.BuildNameIndex();
        int index;
        return name != null && inst.nameIndex.TryGetValue(name, out index) ? index : defaultIndex;
    }

    public int IndexOfName(string name)
    {
        return IndexOfNameOr(name, 0);
    }

    public SkSpriteEntry GetDefinitionByName(string name)
    {
        int index = IndexOfNameOr(name, -1);
        return index == -1 ? null : GetPlatformInst().definitions[index];
    }

    public SkSpriteEntry FirstValidDefinition()
    {
        int index = FirstNamedIndex();
        return index == -1 ? null : GetPlatformInst().definitions[index];
    }

    public int FirstNamedIndex()
    {
        SkSpriteEntry[] all = GetPlatformInst().definitions;
        for (int i = 0; i < all.Length; i++)
            if (all[i].IsValid())
                return i;
        return -1;
    }

    public bool IsUsableIndex(int index)
    {
        SkSpriteEntry[] all = GetPlatformInst().definitions;
        if (index < 0 || index >= all.Length)
            return false;
        return all[index].IsValid();
    }

    public void AssignMaterialSlots()
    {
        SkSpriteCatalog inst = GetPlatformInst();
        if (inst.materialSlotsReady)
            return;
        Dictionary<Material, int> slots = new Dictionary<Material, int>();
        int firstSlot = -1;
        for (int i = 0; i < inst.materials.Length; i++)
        {
            Material material = inst.materials[i];
            if (material == null)
                continue;
            slots[material] = i;
            if (firstSlot == -1)
                firstSlot = i;
        }
        if (firstSlot == -1)
        {
            Debug.LogError("Sprite collection \"" + inst.collectionName + "\" has no material");
            return;
        }
        foreach (SkSpriteEntry definition in inst.definitions)
        {
            int slot;
            definition.materialSlot = definition.material != null && slots.TryGetValue(definition.material, out slot) ? slot : firstSlot;
        }
        inst.materialSlotsReady = true;
    }

    public bool GetOwnsResources()
    {
        return ownsResources;
    }

    public void SetOwnsResources(bool value)
    {
        ownsResources = value;
    }

    public void DestroyDecodedTextures()
    {
        if (decodedTextures != null)
            foreach (Texture2D texture in decodedTextures)
                if (texture != null)
                    Object.DestroyImmediate(texture);
        decodedTextures = new Texture2D[0];
    }

    public void ForgetVariant()
    {
        if (platformInst != null)
            platformInst.DestroyDecodedTextures();
        DestroyDecodedTextures();
        platformInst = null;
        drawMaterials = null;
    }

    public void UnloadSourceTextures()
    {
        SkSpriteCatalog inst = GetPlatformInst();
        foreach (Texture texture in inst.textures)
            if (texture != null)
                Resources.UnloadAsset(texture);
        inst.DestroyDecodedTextures();
    }

    public void ReleaseResources()
    {
        if (ownsResources)
        {
            foreach (Material material in materials)
                if (material != null)
                    Object.DestroyImmediate(material);
        }
        else if (texturesFromBytes)
        {
            if (drawMaterials != null)
                foreach (Material material in drawMaterials)
                    if (material != null)
                        Object.DestroyImmediate(material);
            if (decodedTextures != null)
                foreach (Texture2D texture in decodedTextures)
                    if (texture != null)
                        Object.DestroyImmediate(texture);
            drawMaterials = new Material[0];
            decodedTextures = new Texture2D[0];
        }
        ForgetVariant();
    }

    // The collection's destruction clean-up.
    void OnDestroy()
    {
        ReleaseResources();
    }

    public static SkSpriteCatalog CreateFromTexture(Texture texture, SkCollectionSizing sizing, string[] names, Rect[] regions, Vector2[] anchors)
    {
        return SkCatalogBuilder.CreateForRegions(texture, sizing, names, regions, anchors);
    }

    public static SkSpriteCatalog CreateFromTextureSimple(SkCollectionSizing sizing, string text, Texture texture)
    {
        return SkCatalogBuilder.CreateFromPackerText(sizing, text, texture);
    }
}
