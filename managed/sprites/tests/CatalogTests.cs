using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    public class CatalogTests
    {
        [Test]
        public void NameLookUpsAreExactAndTheLastDuplicateWins()
        {
            SkSpriteCatalog catalog = KitFixtures.Catalog(
                KitFixtures.Quad("", 1f, 1f), KitFixtures.Quad("a", 1f, 1f), KitFixtures.Quad("twin", 1f, 1f),
                KitFixtures.Quad("", 1f, 1f), KitFixtures.Quad("b", 1f, 1f), KitFixtures.Quad("twin", 1f, 1f));
            Check.Equal(5, catalog.IndexOfNameOr("twin", -1), "the highest index of a shared name");
            Check.Equal(3, catalog.IndexOfNameOr("", -1), "the last unnamed definition");
            Check.Equal(-1, catalog.IndexOfNameOr("Twin", -1), "names are case-sensitive");
            Check.Equal(0, catalog.IndexOfName("missing"), "IndexOfName defaults to 0");
            Check.True(catalog.GetDefinitionByName("missing") == null, "a missing name gives no definition");
            Check.True(catalog.GetDefinitionByName("b") == catalog.definitions[4], "the definition by name");
            Check.Equal(1, catalog.FirstNamedIndex(), "the first named index skips placeholders");
            Check.True(catalog.FirstValidDefinition() == catalog.definitions[1], "the first valid definition");
            Check.Equal(6, catalog.Count, "Count");
            int[] indices = { -1, 0, 1, 5, 6 };
            bool[] usable = { false, false, true, true, false };
            for (int i = 0; i < indices.Length; i++)
                Check.Equal(usable[i], catalog.IsUsableIndex(indices[i]), "IsUsableIndex " + indices[i]);
            KitFixtures.Destroy(catalog);
        }

        [Test]
        public void ACollectionWithoutVariantsDrawsWithItsOwnMaterials()
        {
            Material material = KitFixtures.SpriteMaterial();
            SkSpriteEntry entry = KitFixtures.Quad("a", 1f, 1f);
            entry.material = material;
            SkSpriteCatalog catalog = KitFixtures.Catalog(entry);
            catalog.materials = new Material[] { material };
            Check.True(catalog.GetPlatformInst() == catalog, "the collection is its own instance");
            Check.True(catalog.drawMaterials[0] == material, "the same material object");
            Check.True(entry.drawMaterial == material, "the definition draws with its own material");
            catalog.ownsResources = false;
            KitFixtures.Destroy(catalog);
            Object.DestroyImmediate(material);
        }

        [Test]
        public void MaterialSlotsUseTheLastListingAndFallBackToTheFirstMaterial()
        {
            Material listed = KitFixtures.SpriteMaterial();
            Material unlisted = KitFixtures.SpriteMaterial();
            SkSpriteEntry a = KitFixtures.Quad("a", 1f, 1f);
            SkSpriteEntry b = KitFixtures.Quad("b", 1f, 1f);
            a.material = listed;
            b.material = unlisted;
            SkSpriteCatalog catalog = KitFixtures.Catalog(a, b);
            catalog.materials = new Material[] { null, listed, listed };
            catalog.AssignMaterialSlots();
            Check.Equal(2, a.materialSlot, "a material listed twice maps to its last index");
            Check.Equal(1, b.materialSlot, "an unlisted material maps to the first non-null index");
            Check.True(catalog.materialSlotsReady, "slots ready");

            SkSpriteCatalog empty = KitFixtures.Catalog(KitFixtures.Quad("c", 1f, 1f));
            empty.materials = new Material[] { null };
            CapturedLog log = CapturedLog.Of(() => empty.AssignMaterialSlots());
            Check.Equal(1, log.Texts.Length, "one error for a collection without materials");
            Check.False(empty.materialSlotsReady, "slots stay unassigned");
            KitFixtures.Destroy(catalog);
            KitFixtures.Destroy(empty);
            Object.DestroyImmediate(listed);
            Object.DestroyImmediate(unlisted);
        }

        [Test]
        public void VariantsComeFromTheRegistryByPlatformNameAndFallBackToTheFirst()
        {
            SkSpriteCatalog small = KitFixtures.Catalog(KitFixtures.Quad("small", 1f, 1f));
            SkSpriteCatalog large = KitFixtures.Catalog(KitFixtures.Quad("large", 1f, 1f));
            Link("guid-small", small);
            Link("guid-large", large);
            SkSpriteCatalog front = KitFixtures.Catalog();
            front.hasVariants = true;
            front.platformNames = new string[] { SkKitNames.PlatformNames[0], SkKitNames.PlatformNames[1] };
            front.platformIds = new string[] { "guid-small", "guid-large" };

            string before = SkAssetRegistry.GetActivePlatformName();
            try
            {
                SkAssetRegistry.SetActivePlatformName("");
                Check.True(front.GetPlatformInst() == small, "no platform name: the first variant");
                SkAssetRegistry.SetActivePlatformName(SkKitNames.PlatformNames[1]);
                Check.True(front.GetPlatformInst() == small, "the resolved variant is kept");
                front.ForgetVariant();
                Check.True(front.GetPlatformInst() == large, "after ForgetVariant the variant is resolved again");
                Check.Equal(0, front.IndexOfNameOr("large", -1), "look-ups answer from the variant");
            }
            finally
            {
                SkAssetRegistry.SetActivePlatformName(before);
            }
            Check.True(SkAssetRegistry.LoadStoredAsset<Material>("guid-small") == null, "a linked object of another type gives none");
            Check.True(SkAssetRegistry.LoadStoredAsset<SkSpriteCatalog>("no-such-guid") == null, "a missing link gives none");
            KitFixtures.Destroy(front);
            KitFixtures.Destroy(small);
            KitFixtures.Destroy(large);
        }

        [Test]
        public void NamedAssetsComeFromTheFirstEntryOfThatName()
        {
            SkSpriteCatalog first = KitFixtures.Catalog(KitFixtures.Quad("x", 1f, 1f));
            SkSpriteCatalog second = KitFixtures.Catalog(KitFixtures.Quad("y", 1f, 1f));
            Link("named-1", first);
            Link("named-2", second);
            SkAssetRegistry registry = ScriptableObject.CreateInstance<SkAssetRegistry>();
            registry.entries = new SkAssetEntry[] { null, Entry("shared", "named-1"), Entry("shared", "named-2") };
            Check.True(registry.FindNamedAsset<SkSpriteCatalog>("shared") == first, "the first entry's asset");
            Check.True(registry.FindNamedAsset<SkSpriteCatalog>("other") == null, "no entry of that name");
            Check.Equal(3, registry.platforms.Length, "three asset platforms");
            Check.Equal(4f, registry.platforms[2].scale, "scales 1, 2, 4");
            KitFixtures.Destroy(first);
            KitFixtures.Destroy(second);
        }

        static SkAssetEntry Entry(string name, string guid)
        {
            SkAssetEntry entry = new SkAssetEntry();
            entry.assetName = name;
            entry.guid = guid;
            return entry;
        }

        static void Link(string guid, Object target)
        {
            SkAssetLink link = ScriptableObject.CreateInstance<SkAssetLink>();
            link.linked = target;
            Native.AddResource(SkKitNames.AssetLinkPrefix + guid, link);
        }
    }
}
