using System.Collections.Generic;
using QuarnEngine;

/// A sprite collection: the definitions every sprite draws from, their materials and textures,
/// the sizing the collection was built for, and its per-platform variants.
public class SkSpriteCatalog : MonoBehaviour
{
    /// The collection's sprite definitions; a sprite's index points into these.
    public SkSpriteEntry[] definitions = new SkSpriteEntry[0];
    /// The definitions' indices by name, built on the first look-up by name (a repeated name gives its
    /// last index).
    [System.NonSerialized] public Dictionary<string, int> nameIndex;
    /// The material SkCatalogBuilder made for a collection built at run time; null otherwise.
    public Material builtMaterial;
    /// The collection's materials, one per texture slot.
    public Material[] materials = new Material[0];
    /// The materials sprites draw with, one per slot, set by InitInstances: the materials themselves,
    /// or copies on the decoded textures.
    [System.NonSerialized] public Material[] drawMaterials;
    /// The textures decoded from textureBytes, owned by the collection.
    [System.NonSerialized] public Texture2D[] decodedTextures = new Texture2D[0];
    /// The collection's textures, one per material slot.
    public Texture[] textures = new Texture[0];
    /// The encoded images decoded into textures (Texture2D.LoadImage) when texturesFromBytes is set.
    public TextAsset[] textureBytes = new TextAsset[0];
    /// The collection's name, used in messages.
    public string collectionName = "";
    /// The asset platform names ("1x", "2x", "4x") that have a variant, parallel to platformIds.
    public string[] platformNames = new string[0];
    /// The asset GUIDs of the variants, parallel to platformNames; the first is taken for a platform
    /// without one.
    public string[] platformIds = new string[0];
    /// The variant resolved for the active platform (this collection itself without variants); null
    /// until resolved.
    [System.NonSerialized] public SkSpriteCatalog platformInst;
    /// The data version of the collection; sizing sprites pixel-exact needs 2 or more, and run-time
    /// built collections are 3.
    public int version;
    /// Whether AssignMaterialSlots has run on this collection.
    [System.NonSerialized] public bool materialSlotsReady;
    /// Whether the textures are decoded from textureBytes on first use, the materials then drawn as
    /// copies on them.
    public bool texturesFromBytes;
    /// Whether sprites of the collection write their colours premultiplied by alpha.
    public bool colorsPremultiplied;
    /// The filter mode of the decoded textures (0 point, 1 bilinear, 2 trilinear).
    public int textureFilter = 1;
    /// Whether the decoded textures get mipmaps.
    public bool textureMipmaps;
    /// 1 over the orthographic size the collection was sized for; pixel-exact sizing scales by it.
    public float orthoSizeReciprocal = 1f;
    /// Half the screen height in pixels the collection was sized for.
    public float designHalfHeight = 1f;
    /// A number drawn anew on every run-time build, by which tile maps tell a rebuilt collection.
    public int buildStamp;
    /// Whether the collection stands for per-platform variants loaded through the asset registry.
    public bool hasVariants;
    /// Whether the collection destroys its materials when it is destroyed (run-time built collections
    /// do).
    public bool ownsResources;

    /// The authoring source object. Stored with the collection, read by no code of the kit, like the
    /// two authoring labels below.
    public Object sourceObject;
    /// An authoring label; stored, read by no code of the kit.
    public string sourcePath = "";
    /// An authoring label; stored, read by no code of the kit.
    public string sourceLabel = "";

    /// The collection for the active asset platform, its material instances ready: the variant when it
    /// has variants and one loads, else this collection.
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

    /// Sets up drawMaterials once: the materials themselves, or, with texturesFromBytes, copies on the
    /// textures decoded from the bytes.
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

    /// The number of definitions of the platform instance.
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

    /// The index of the definition of that name in the platform instance, or defaultIndex when there is
    /// none (or the name is null).
    public int IndexOfNameOr(string name, int defaultIndex)
    {
        SkSpriteCatalog inst = GetPlatformInst();
        inst.BuildNameIndex();
        int index;
        return name != null && inst.nameIndex.TryGetValue(name, out index) ? index : defaultIndex;
    }

    /// The index of the definition of that name, or 0 (the first) when there is none.
    public int IndexOfName(string name)
    {
        return IndexOfNameOr(name, 0);
    }

    /// The platform instance's definition of that name, or null.
    public SkSpriteEntry GetDefinitionByName(string name)
    {
        int index = IndexOfNameOr(name, -1);
        return index == -1 ? null : GetPlatformInst().definitions[index];
    }

    /// The platform instance's first definition with a name, or null.
    public SkSpriteEntry FirstValidDefinition()
    {
        int index = FirstNamedIndex();
        return index == -1 ? null : GetPlatformInst().definitions[index];
    }

    /// The index of the platform instance's first definition with a name, or -1.
    public int FirstNamedIndex()
    {
        SkSpriteEntry[] all = GetPlatformInst().definitions;
        for (int i = 0; i < all.Length; i++)
            if (all[i].IsValid())
                return i;
        return -1;
    }

    /// True when the index falls within the platform instance's definitions and that definition has a
    /// name.
    public bool IsUsableIndex(int index)
    {
        SkSpriteEntry[] all = GetPlatformInst().definitions;
        if (index < 0 || index >= all.Length)
            return false;
        return all[index].IsValid();
    }

    /// Gives every definition of the platform instance the slot of its material (the first material's
    /// for one not in the list), once; an error is logged when the collection has no material.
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

    /// The ownsResources field.
    public bool GetOwnsResources()
    {
        return ownsResources;
    }

    /// Sets the ownsResources field.
    public void SetOwnsResources(bool value)
    {
        ownsResources = value;
    }

    /// Destroys the textures decoded from bytes at once.
    public void DestroyDecodedTextures()
    {
        if (decodedTextures != null)
            foreach (Texture2D texture in decodedTextures)
                if (texture != null)
                    Object.DestroyImmediate(texture);
        decodedTextures = new Texture2D[0];
    }

    /// Destroys the decoded textures of the collection and its variant and forgets both the variant and
    /// the material instances, so the next use resolves them again.
    public void ForgetVariant()
    {
        if (platformInst != null)
            platformInst.DestroyDecodedTextures();
        DestroyDecodedTextures();
        platformInst = null;
        drawMaterials = null;
    }

    /// Unloads the platform instance's textures from memory and destroys its decoded ones.
    public void UnloadSourceTextures()
    {
        SkSpriteCatalog inst = GetPlatformInst();
        foreach (Texture texture in inst.textures)
            if (texture != null)
                Resources.UnloadAsset(texture);
        inst.DestroyDecodedTextures();
    }

    /// Destroys the materials the collection owns (or, for textures from bytes, the material copies and
    /// decoded textures) and forgets the variant; OnDestroy runs it.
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

    /// A new collection of one sprite for each name, region and anchor of the texture
    /// (SkCatalogBuilder.CreateForRegions).
    public static SkSpriteCatalog CreateFromTexture(Texture texture, SkCollectionSizing sizing, string[] names, Rect[] regions, Vector2[] anchors)
    {
        return SkCatalogBuilder.CreateForRegions(texture, sizing, names, regions, anchors);
    }

    /// A new collection of the sprites an atlas text describes over the texture
    /// (SkCatalogBuilder.CreateFromPackerText).
    public static SkSpriteCatalog CreateFromTextureSimple(SkCollectionSizing sizing, string text, Texture texture)
    {
        return SkCatalogBuilder.CreateFromPackerText(sizing, text, texture);
    }
}
