using QuarnEngine;

namespace QuarnFuzz
{
    // SkLabelReadFuzz: a sprite kit font, a label mesh and a static batcher whose stored fields
    // come from the fuzz input (the font's first, the label's, then the batcher's). The label wakes
    // with the font, is changed the ways a script changes it and is flushed through the commit
    // queue; the batcher wakes over a fixture catalog and the input's font, and is rebuilt under
    // its flags. Only the batcher's warnings may come of it, nothing may throw.
    public static class SkLabelDriver
    {
        // An inactive object holding the font and the label: they wake when Wake activates it,
        // after the input's fields are in, as a loaded scene's objects do.
        public static GameObject Create()
        {
            GameObject go = new GameObject("fuzz label");
            go.SetActive(false);
            go.AddComponent<MeshFilter>();
            go.AddComponent<MeshRenderer>();
            go.AddComponent<SkBitmapFont>();
            go.AddComponent<SkLabelMesh>();
            GameObject batch = new GameObject("fuzz batch");
            batch.transform.parent = go.transform;
            batch.AddComponent<MeshFilter>();
            batch.AddComponent<MeshRenderer>();
            batch.AddComponent<SkStaticMeshBatcher>();
            return go;
        }

        // The seed corpus (ScriptFuzzHost.h, WriteSeedsIfAsked), a font and a label each: 0 a glyph
        // table of 128 slots (6 x 8 glyphs advancing 8, one kerning pair) under "A^c0F0FB" with
        // inline styling; 1 a glyph map of 0, 'A', 'B', a packed and premultiplied font with
        // gradients, under a wrapped text with carets and newlines; null after them. The batcher: 0
        // current data of a plain sprite, a hollow boxed nine-slice child, a label, a cropped
        // grandchild and an empty node; 1 version-1 data of four sprites, one empty.
        public static object[] Seed(int n)
        {
            if (n > 1)
                return null;
            GameObject go = Create();
            SkBitmapFont font = FontOf(go);
            SkLabelMesh label = LabelOf(go);
            font.lineHeight = 10f;
            font.kerning = new SkKernPair[] { new SkKernPair() };
            font.kerning[0].first = 'A';
            font.kerning[0].second = 'B';
            font.kerning[0].amount = -2f;
            font.dataVersion = 2;
            font.texelSize = new Vector2(1f, 1f);
            label.data.legacyMarker = 1;
            if (n == 0)
            {
                font.glyphs = new SkFontChar[128];
                for (int i = 0; i < font.glyphs.Length; i++)
                    font.glyphs[i] = Glyph();
                label.data.text = "A^c0F0FB";
                label.data.inlineStyling = true;
                label.data.kerning = true;
            }
            else
            {
                font.usesGlyphMap = true;
                font.mapKeys = new System.Collections.Generic.List<int> { 0, 'A', 'B' };
                font.mapValues = new System.Collections.Generic.List<SkFontChar> { Glyph(), Glyph(), Glyph() };
                font.packed = true;
                font.premultiplied = true;
                font.gradientTexture = true;
                font.gradientCount = 4;
                label.data.text = "AB BA^^A\nB ^1AAAA ^g0F0FF00F BBB";
                label.data.inlineStyling = true;
                label.data.formatting = true;
                label.data.wrapWidth = 20;
                label.data.glyphLimit = 24;
                label.data.anchor = 4;
                label.data.spacing = 1f;
                label.data.lineSpacing = 2f;
            }
            SkStaticMeshBatcher batcher = BatcherOf(go);
            if (n == 0)
            {
                batcher.dataVersion = SkStaticMeshBatcher.CurrentDataVersion;
                batcher.flags = 3;
                SkBatchedSprite slice = Record(SkBatchedSprite.Kind.NineSlice, 0, 0);
                slice.SetOption(SkBatchedSprite.Option.AddBox | SkBatchedSprite.Option.HollowCentre, true);
                slice.pixelSize = new Vector2(12f, 8f);
                slice.BorderLeftBottom = new Vector2(0.25f, 0.25f);
                slice.BorderRightTop = new Vector2(0.25f, 0.25f);
                SkBatchedSprite text = Record(SkBatchedSprite.Kind.Label, 0, -1);
                text.labelDataIndex = 0;
                text.labelText = "AB";
                SkBatchedSprite crop = Record(SkBatchedSprite.Kind.Cropped, 1, 1);
                crop.CropHigh = new Vector2(0.5f, 1f);
                batcher.batchedSprites = new SkBatchedSprite[]
                {
                    Record(SkBatchedSprite.Kind.Plain, 0, -1), slice, text, crop, Record(SkBatchedSprite.Kind.Empty, -1, 0),
                };
                batcher.labelData = new SkLabelData[] { new SkLabelData() };
            }
            else
            {
                batcher.dataVersion = 1;
                batcher.scale = Vector3.zero;
                batcher.batchedSprites = new SkBatchedSprite[]
                {
                    Record(SkBatchedSprite.Kind.Label, 2, 3), Record(SkBatchedSprite.Kind.Plain, 0, 0),
                    Record(SkBatchedSprite.Kind.Plain, 1, 1), Record(SkBatchedSprite.Kind.Plain, -1, -1),
                };
            }
            return new object[] { font, label, batcher };
        }

        static SkBatchedSprite Record(SkBatchedSprite.Kind kind, int entry, int parent)
        {
            SkBatchedSprite record = new SkBatchedSprite();
            record.kind = kind;
            record.entryIndex = entry;
            record.parentIndex = parent;
            record.offsetInParent = new Vector3(1f, 2f, 0f);
            record.toBatch = Matrix4x4.TRS(record.offsetInParent, Quaternion.identity, Vector3.one);
            return record;
        }

        static SkSpriteEntry Quad(string name, SkColliderKind collider, SkPhysicsKind physics)
        {
            SkSpriteEntry entry = new SkSpriteEntry();
            entry.name = name;
            entry.positions = new Vector3[] { new Vector3(-1f, -1f, 0f), new Vector3(1f, -1f, 0f), new Vector3(-1f, 1f, 0f), new Vector3(1f, 1f, 0f) };
            entry.uvs = new Vector2[] { new Vector2(0f, 0f), new Vector2(1f, 0f), new Vector2(0f, 1f), new Vector2(1f, 1f) };
            entry.bounds = new Vector3[] { Vector3.zero, new Vector3(2f, 2f, 0f) };
            entry.fullBounds = new Vector3[] { Vector3.zero, new Vector3(2f, 2f, 0f) };
            entry.texelExtent = new Vector2(0.5f, 0.5f);
            entry.colliderKind = collider;
            entry.physicsKind = physics;
            entry.colliderPoints = collider == SkColliderKind.Box
                ? new Vector3[] { Vector3.zero, new Vector3(1f, 1f, 0.5f) }
                : new Vector3[] { Vector3.zero, Vector3.right, Vector3.up };
            entry.colliderTriangles = collider == SkColliderKind.Mesh ? new int[] { 0, 2, 1 } : new int[0];
            entry.colliderTrianglesMirrored = collider == SkColliderKind.Mesh ? new int[] { 0, 1, 2 } : new int[0];
            SkColliderPath path = new SkColliderPath();
            path.points = new Vector2[] { Vector2.zero, new Vector2(1f, 0f), new Vector2(0f, 1f) };
            entry.polygonPaths = new SkColliderPath[] { path };
            entry.edgePaths = new SkColliderPath[] { path };
            return entry;
        }

        // The largest pixel size and glyph limit the batch build is given: the input's own would
        // only ask for arrays of any size.
        const float MaxPixels = 64f;
        const int MaxGlyphs = 64;

        static SkFontChar Glyph()
        {
            SkFontChar glyph = new SkFontChar();
            glyph.p0 = new Vector3(0f, 8f, 0f);
            glyph.p1 = new Vector3(6f, 0f, 0f);
            glyph.uv0 = new Vector3(0f, 1f, 0f);
            glyph.uv1 = new Vector3(1f, 0f, 0f);
            glyph.advance = 8f;
            return glyph;
        }

        public static SkBitmapFont FontOf(GameObject go) { return go.GetComponent<SkBitmapFont>(); }

        public static SkLabelMesh LabelOf(GameObject go) { return go.GetComponent<SkLabelMesh>(); }

        static Material s_Material;

        public static void UseMaterial(Material material)
        {
            s_Material = material;
        }

        public static SkStaticMeshBatcher BatcherOf(GameObject go) { return go.transform.GetChild(0).GetComponent<SkStaticMeshBatcher>(); }

        // The batcher's stored references of the input resolve to nothing here: its sprites draw
        // from a fixture catalog of a plain quad, a mesh-collider quad and a 2D box (every third
        // record keeps no catalog) and its labels with the input's font; sizes are capped.
        static SkSpriteCatalog PrepareBatcher(SkStaticMeshBatcher batcher, SkBitmapFont font, Material material)
        {
            SkSpriteCatalog catalog = new GameObject("fuzz batch catalog").AddComponent<SkSpriteCatalog>();
            SkSpriteEntry box = Quad("box", SkColliderKind.Box, SkPhysicsKind.World3D);
            SkSpriteEntry mesh = Quad("mesh", SkColliderKind.Mesh, SkPhysicsKind.World3D);
            SkSpriteEntry flat = Quad("flat", SkColliderKind.Box, SkPhysicsKind.World2D);
            box.material = mesh.material = flat.material = material;
            catalog.definitions = new SkSpriteEntry[] { box, mesh, flat };
            catalog.materials = new Material[] { material };
            catalog.materialSlotsReady = true;
            batcher.legacyCollection = catalog;
            SkBatchedSprite[] records = batcher.batchedSprites;
            for (int i = 0; records != null && i < records.Length; i++)
            {
                if (records[i] == null)
                    records[i] = new SkBatchedSprite();
                SkBatchedSprite record = records[i];
                if (i % 3 != 2)
                    record.catalog = catalog;
                record.pixelSize = new Vector2(Cap(record.pixelSize.x), Cap(record.pixelSize.y));
            }
            SkLabelData[] labels = batcher.labelData;
            for (int i = 0; labels != null && i < labels.Length; i++)
            {
                if (labels[i] == null)
                    labels[i] = new SkLabelData();
                if (labels[i].font == null && i % 2 == 0)
                    labels[i].font = font;
                labels[i].glyphLimit = Mathf.Min(labels[i].glyphLimit, MaxGlyphs);
            }
            return catalog;
        }

        static float Cap(float pixels)
        {
            return pixels >= 0f && pixels <= MaxPixels ? pixels : MaxPixels;
        }

        public static void Exercise(GameObject go)
        {
            SkBitmapFont font = go.GetComponent<SkBitmapFont>();
            SkLabelMesh label = go.GetComponent<SkLabelMesh>();
            // A stored reference of the input resolves to nothing here: the label draws with the
            // input's font.
            if (label.data != null && label.data.font == null)
                label.data.font = font;
            if (label.legacyFont == null)
                label.legacyFont = font;
            SkStaticMeshBatcher batcher = BatcherOf(go);
            Material material = s_Material;
            bool lent = font.material == null;
            if (lent)
                font.material = material;
            SkSpriteCatalog catalog = PrepareBatcher(batcher, font, material);
            go.SetActive(true);
            batcher.SetFlag((int)SkStaticMeshBatcher.BatchFlags.ZeroDepth, !batcher.HasFlag((int)SkStaticMeshBatcher.BatchFlags.ZeroDepth));
            batcher.SetFlag((int)SkStaticMeshBatcher.BatchFlags.MakeColliders, !batcher.HasFlag((int)SkStaticMeshBatcher.BatchFlags.MakeColliders));
            batcher.RebuildNow();
            batcher.DrawsFromCatalog(catalog);

            string text = label.GetText() ?? "";
            label.MeasureString(text);
            label.EstimateBounds(text);
            label.VisibleGlyphCount();
            label.SetText(text + "^c0F0FB^^\nA ^G");
            label.SetColor(new Color(1f, 1f, 1f, 0.5f));
            label.SetAnchor(4);
            SkLabelCommitQueue.FlushAll();
            label.SetFormatting(!label.GetFormatting());
            label.SetGradientIndex(3);
            label.SetUseGradient(true);
            SkLabelCommitQueue.FlushAll();
            label.RebuildNow();
            label.FitToPixels();
            SkLabelCommitQueue.FlushAll();

            Object.DestroyImmediate(go);
            Object.DestroyImmediate(catalog.gameObject);
            if (lent)
                font.material = null;
            SkLabelCommitQueue.FlushAll();
        }
    }
}
