using QuarnEngine;

namespace QuarnGame.Tests
{
    // Digit sprites and displays for the game's tests. Layout.unitsPerPixel is 0.01, so a display's
    // default spacing (50) is 0.5 world units and its row height (100) is 1.
    public static class GameFixtures
    {
        static SkSpriteCatalog digitCatalog;
        static GameObject digitPrefab;

        // A sprite entry: a quad of the given half size around its anchor, showing the whole texture.
        public static SkSpriteEntry Quad(string name, Material material, float halfWidth, float halfHeight)
        {
            SkSpriteEntry entry = new SkSpriteEntry();
            entry.name = name;
            entry.positions = new Vector3[]
            {
                new Vector3(-halfWidth, -halfHeight, 0f), new Vector3(halfWidth, -halfHeight, 0f), new Vector3(-halfWidth, halfHeight, 0f),
                new Vector3(halfWidth, halfHeight, 0f),
            };
            entry.uvs = new Vector2[] { new Vector2(0f, 0f), new Vector2(1f, 0f), new Vector2(0f, 1f), new Vector2(1f, 1f) };
            Vector3[] box = { Vector3.zero, new Vector3(2f * halfWidth, 2f * halfHeight, 0f) };
            entry.bounds = box;
            entry.fullBounds = new Vector3[] { box[0], box[1] };
            entry.material = material;
            return entry;
        }

        static SkSpriteEntry Quad(string name, Material material)
        {
            return Quad(name, material, 0.2f, 0.3f);
        }

        // A catalog of the sprites "d0" ... "d9" (and the given extra names).
        public static SkSpriteCatalog Digits()
        {
            if (digitCatalog != null)
                return digitCatalog;
            Material material = new Material(Shader.Find(SkKitNames.SpriteShader));
            SkSpriteEntry[] entries = new SkSpriteEntry[14];
            for (int d = 0; d < 10; ++d)
                entries[d] = Quad("d" + d, material);
            entries[10] = Quad("btn", material);
            entries[11] = Quad("btn@2x", material);
            entries[12] = Quad("ab", material);
            entries[13] = Quad("ab@2x", material);
            digitCatalog = new GameObject("digits").AddComponent<SkSpriteCatalog>();
            digitCatalog.definitions = entries;
            digitCatalog.collectionName = "digits";
            digitCatalog.materials = new Material[] { material };
            return digitCatalog;
        }

        public static GameObject DigitPrefab()
        {
            if (digitPrefab != null)
                return digitPrefab;
            digitPrefab = new GameObject("digit");
            SkPlainSprite.AddComponentByName(digitPrefab, Digits(), "d0");
            digitPrefab.transform.position = NumberDisplay.HiddenPosition;
            return digitPrefab;
        }

        public static NumberDisplay Display(int alignment)
        {
            Layout.unitsPerPixel = 0.01f;
            GameObject owner = new GameObject("display");
            NumberDisplay display = owner.AddComponent<NumberDisplay>();
            display.spritePrefix = "d";
            display.digitPrefab = DigitPrefab();
            display.alignment = alignment;
            return display;
        }

        public static string SpriteName(SkPlainSprite sprite)
        {
            SkSpriteEntry entry = sprite.GetCurrentDefinition();
            return entry != null ? entry.name : "(none)";
        }
    }
}
