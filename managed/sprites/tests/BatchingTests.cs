using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    public class BatchedSpriteTests
    {
        [Test]
        public void ANewRecordIsAPlainFirstSpriteWithoutParent()
        {
            SkBatchedSprite record = new SkBatchedSprite();
            Check.Equal(SkBatchedSprite.Kind.Plain, record.kind, "kind");
            Check.Equal(0, record.entryIndex, "entry");
            Check.Equal(-1, record.parentIndex, "parent");
            Check.Equal(-1, record.labelDataIndex, "label data");
            Check.Equal(new Vector2(0f, 1f), record.boxDepth, "box depth");
            Check.Equal(Color.white, record.tint, "tint");
            Check.True(record.turnInParent == Quaternion.identity && record.scaleInParent == Vector3.one && record.toBatch == Matrix4x4.identity,
                       "identity transforms");
            Check.True(record.HasGeometry, "a plain record has geometry");
            record.kind = SkBatchedSprite.Kind.Empty;
            Check.False(record.HasGeometry, "an empty one has none");
        }

        [Test]
        public void PairedAccessorsShareTheirField()
        {
            SkBatchedSprite record = new SkBatchedSprite();
            record.CropLow = new Vector2(0.25f, 0.5f);
            Check.Equal(new Vector2(0.25f, 0.5f), record.BorderLeftBottom, "crop low is the left and bottom border");
            record.BorderRightTop = new Vector2(0.1f, 0.2f);
            Check.Equal(new Vector2(0.1f, 0.2f), record.CropHigh, "right and top border is crop high");
            record.BoxHalfDepth = 3f;
            record.BoxCentreZ = -2f;
            Check.Equal(new Vector2(-2f, 3f), record.boxDepth, "the depth pair");

            record.options = (SkBatchedSprite.Option)3;
            record.SetOption(SkBatchedSprite.Option.HollowCentre, false);
            Check.Equal((SkBatchedSprite.Option)1, record.options, "clearing hollow on 3 leaves 1");
            Check.True(record.TestOption((SkBatchedSprite.Option)3), "either bit answers a test of both");
            record.SetOption(SkBatchedSprite.Option.AddBox, false);
            Check.False(record.TestOption((SkBatchedSprite.Option)3), "neither bit");
        }

        [Test]
        public void EntryMinusOneLeavesTheCollectionAlone()
        {
            SkSpriteCatalog catalog = KitFixtures.Catalog(KitFixtures.Quad("a", 1f, 1f));
            catalog.definitions = null;
            SkBatchedSprite record = new SkBatchedSprite();
            record.catalog = catalog;
            record.entryIndex = -1;
            Check.True(record.GetEntry() == null, "no entry");
            Check.True(catalog.definitions == null && catalog.drawMaterials == null, "the collection was not prepared");
            record.catalog = null;
            record.entryIndex = 0;
            Check.True(record.GetEntry() == null, "no collection");
            KitFixtures.Destroy(catalog);
        }
    }

    public class StaticBatcherTests
    {
        // A batcher on an inactive object, so that Awake runs when the test activates it.
        static SkStaticMeshBatcher Batcher(params SkBatchedSprite[] records)
        {
            GameObject owner = new GameObject("batch");
            owner.SetActive(false);
            SkStaticMeshBatcher batcher = owner.AddComponent<SkStaticMeshBatcher>();
            batcher.batchedSprites = records;
            batcher.dataVersion = SkStaticMeshBatcher.CurrentDataVersion;
            return batcher;
        }

        static SkStaticMeshBatcher Built(params SkBatchedSprite[] records)
        {
            SkStaticMeshBatcher batcher = Batcher(records);
            batcher.gameObject.SetActive(true);
            return batcher;
        }

        static SkBatchedSprite Record(SkSpriteCatalog catalog, int entry, Vector3 offset)
        {
            SkBatchedSprite record = new SkBatchedSprite();
            record.catalog = catalog;
            record.entryIndex = entry;
            record.offsetInParent = offset;
            record.toBatch = Matrix4x4.TRS(offset, Quaternion.identity, Vector3.one);
            return record;
        }

        static SkSpriteEntry Entry(string name, Material material)
        {
            SkSpriteEntry entry = KitFixtures.Quad(name, 1f, 1f);
            entry.texelExtent = new Vector2(0.25f, 0.25f);
            entry.material = material;
            return entry;
        }

        static SkSpriteEntry BoxEntry(string name, Material material)
        {
            SkSpriteEntry entry = Entry(name, material);
            entry.colliderKind = SkColliderKind.Box;
            entry.colliderPoints = new Vector3[] { Vector3.zero, new Vector3(1f, 1f, 0.5f) };
            return entry;
        }

        static Material Opaque()
        {
            return new Material(Shader.Find("Diffuse"));
        }

        static void Drop(SkStaticMeshBatcher batcher, params Object[] others)
        {
            Object.DestroyImmediate(batcher.gameObject);
            foreach (Object other in others)
                Object.DestroyImmediate(other is Component ? ((Component)other).gameObject : other);
        }

        [Test]
        public void OldDataMovesItsCollectionIntoTheRecords()
        {
            SkSpriteCatalog legacy = KitFixtures.QuadCatalog("q", 1f);
            SkSpriteCatalog own = KitFixtures.QuadCatalog("o", 1f);
            SkBatchedSprite a = Record(null, 0, new Vector3(1f, 0f, 0f)), b = Record(null, -1, Vector3.zero), c = Record(own, 0, new Vector3(0f, 2f, 0f));
            a.parentIndex = 2;
            a.kind = SkBatchedSprite.Kind.Label;
            a.toBatch = Matrix4x4.identity;
            b.kind = SkBatchedSprite.Kind.Cropped;
            c.parentIndex = 0;
            SkStaticMeshBatcher batcher = Batcher(a, b, c);
            batcher.dataVersion = 1;
            batcher.legacyCollection = legacy;
            batcher.scale = Vector3.zero;
            batcher.gameObject.SetActive(true);

            Check.Equal(3, batcher.dataVersion, "version 3");
            Check.True(batcher.legacyCollection == null, "the legacy collection is cleared");
            Check.Equal(Vector3.one, batcher.scale, "scale (0, 0, 0) of old data becomes (1, 1, 1)");
            foreach (SkBatchedSprite record in batcher.batchedSprites)
                Check.Equal(-1, record.parentIndex, "every parent is cleared");
            Check.Equal(SkBatchedSprite.Kind.Plain, a.kind, "a sprite becomes plain");
            Check.Equal(SkBatchedSprite.Kind.Empty, b.kind, "index -1 becomes empty");
            Check.True(a.catalog == legacy && c.catalog == own, "a record without a collection takes the legacy one");
            Check.Equal(1f, a.toBatch.m03, "fresh matrices");
            Check.Equal(8, batcher.renderMesh.vertexCount, "both sprites drawn");

            a.kind = SkBatchedSprite.Kind.Cropped;
            batcher.RebuildNow();
            Check.False(batcher.MigrateData(), "migrated data does not migrate again");
            Check.Equal(SkBatchedSprite.Kind.Cropped, a.kind, "a second build keeps the kinds");

            batcher.scale = Vector3.zero;
            batcher.RebuildNow();
            Check.Equal(Vector3.zero, batcher.scale, "version-3 data keeps a zero scale");
            Drop(batcher, legacy, own);
        }

        [Test]
        public void ParentsArePlacedBeforeTheirChildren()
        {
            SkSpriteCatalog catalog = KitFixtures.QuadCatalog("q", 1f);
            var cases = new[]
            {
                new { what = "a chain against the index order", parents = new[] { -1, 2, 3, 0 }, x = new[] { 1f, 4f, 3f, 2f }, warnings = 0 },
                new { what = "a parent outside the records", parents = new[] { -1, 9, 1, -1 }, x = new[] { 1f, 1f, 2f, 1f }, warnings = 1 },
                new { what = "a cycle", parents = new[] { 1, 0, -1, 2 }, x = new[] { 2f, 1f, 1f, 2f }, warnings = 1 },
            };
            foreach (var c in cases)
            {
                SkBatchedSprite[] records = new SkBatchedSprite[4];
                for (int i = 0; i < 4; i++)
                {
                    records[i] = Record(catalog, 0, new Vector3(1f, 0f, 0f));
                    records[i].parentIndex = c.parents[i];
                }
                SkStaticMeshBatcher batcher = Batcher(records);
                batcher.dataVersion = 2;
                Native.BeginLogCapture();
                batcher.gameObject.SetActive(true);
                string[] logged = Native.EndLogCapture();
                Check.Equal(c.warnings, logged.Length, c.what + ": warnings");
                for (int i = 0; i < 4; i++)
                    Check.Near(c.x[i], records[i].toBatch.m03, 1e-5f, c.what + ": record " + i);
                Drop(batcher);
            }
            KitFixtures.Destroy(catalog);
        }

        [Test]
        public void RecordsAreOrderedByQueueWithEmptiesLast()
        {
            Material transparent = KitFixtures.SpriteMaterial(), opaque = Opaque();
            Check.True(transparent.renderQueue == 3000 && opaque.renderQueue == 2000, "the fixture's queues");
            SkSpriteCatalog catalog = KitFixtures.Catalog(Entry("t", transparent), Entry("o", opaque));
            SkBatchedSprite a = Record(catalog, 0, Vector3.zero), b = Record(catalog, 1, Vector3.zero);
            SkBatchedSprite c = Record(catalog, -1, Vector3.zero), d = Record(catalog, 1, Vector3.zero);
            c.kind = SkBatchedSprite.Kind.Empty;
            a.parentIndex = 3;
            c.parentIndex = 0;
            SkStaticMeshBatcher batcher = Built(a, b, c, d);
            SkBatchedSprite[] order = batcher.batchedSprites;
            Check.True(order[0] == b && order[1] == d && order[2] == a && order[3] == c, "B, D, A, C");
            Check.Equal(1, a.parentIndex, "the parent index that named D names 1");
            Check.Equal(2, c.parentIndex, "the one that named A names 2");
            Mesh mesh = batcher.renderMesh;
            Check.Equal(2, mesh.subMeshCount, "opaque then transparent");
            Material[] materials = batcher.GetComponent<Renderer>().sharedMaterials;
            Check.True(materials.Length == 2 && materials[0] == opaque && materials[1] == transparent, "one material per sub-mesh");
            Drop(batcher, catalog, transparent, opaque);
        }

        [Test]
        public void RunsOfOneMaterialShareASubMesh()
        {
            Material one = KitFixtures.SpriteMaterial(), other = KitFixtures.SpriteMaterial();
            SkSpriteCatalog catalog = KitFixtures.Catalog(Entry("a", one), Entry("b", other));
            SkStaticMeshBatcher batcher = Built(Record(catalog, 0, Vector3.zero), Record(catalog, 1, Vector3.zero), Record(catalog, 0, new Vector3(4f, 0f, 0f)));
            Mesh mesh = batcher.renderMesh;
            Check.Equal(3, mesh.subMeshCount, "three sub-meshes");
            Material[] materials = batcher.GetComponent<Renderer>().sharedMaterials;
            Check.True(materials[0] == one && materials[1] == other && materials[2] == one, "the first and third alike");
            Check.Equal("8,11,9,10,11,8", string.Join(",", System.Array.ConvertAll(mesh.GetTriangles(2), i => i.ToString())),
                        "the third sprite's indices start at its vertices");
            Check.Equal(new Vector3(5f, 1f, 0f), mesh.vertices[11], "moved by its matrix");
            Drop(batcher, catalog, one, other);
        }

        [Test]
        public void ZeroDepthFlattensTheMeshButNotTheBoxes()
        {
            SkSpriteCatalog catalog = KitFixtures.Catalog(BoxEntry("b", KitFixtures.SpriteMaterial()));
            SkBatchedSprite record = Record(catalog, 0, Vector3.zero);
            record.toBatch = Matrix4x4.TRS(new Vector3(1f, 0f, 5f), Quaternion.FromEulerDegrees(0f, 90f, 0f), Vector3.one);
            SkStaticMeshBatcher batcher = Batcher(record);
            batcher.flags = (int)(SkStaticMeshBatcher.BatchFlags.MakeColliders | SkStaticMeshBatcher.BatchFlags.ZeroDepth);
            batcher.gameObject.SetActive(true);
            foreach (Vector3 p in batcher.renderMesh.vertices)
                Check.Equal(0f, p.z, "render vertex at depth 0");
            Vector3[] box = batcher.colliderMesh.vertices;
            float low = 0f, high = 0f;
            foreach (Vector3 p in box)
            {
                low = Mathf.Min(low, p.z);
                high = Mathf.Max(high, p.z);
            }
            Check.Near(-1f, low, 1e-5f, "the box keeps its turned depth");
            Check.Near(1f, high, 1e-5f, "without the z translation");
            Check.Near(1.5f, box[7].x, 1e-5f, "the x translation stays");

            batcher.SetFlag((int)SkStaticMeshBatcher.BatchFlags.ZeroDepth, false);
            Check.Near(5f, batcher.renderMesh.bounds.center.z, 1e-5f, "clearing the flag rebuilds at depth");
            Drop(batcher, catalog);
        }

        [Test]
        public void SizedKindsCountTheirGeometry()
        {
            SkSpriteCatalog catalog = KitFixtures.Catalog(Entry("n", KitFixtures.SpriteMaterial()));
            var cases = new[]
            {
                new { what = "hollow nine-slice", kind = SkBatchedSprite.Kind.NineSlice, options = SkBatchedSprite.Option.HollowCentre, vertices = 16, indices = 48 },
                new { what = "full nine-slice", kind = SkBatchedSprite.Kind.NineSlice, options = (SkBatchedSprite.Option)0, vertices = 16, indices = 54 },
                new { what = "repeated 3 x 2", kind = SkBatchedSprite.Kind.Repeated, options = (SkBatchedSprite.Option)0, vertices = 24, indices = 36 },
                new { what = "cropped", kind = SkBatchedSprite.Kind.Cropped, options = (SkBatchedSprite.Option)0, vertices = 4, indices = 6 },
            };
            foreach (var c in cases)
            {
                SkBatchedSprite record = Record(catalog, 0, Vector3.zero);
                record.kind = c.kind;
                record.options = c.options;
                record.pixelSize = new Vector2(20f, 12f);
                record.BorderLeftBottom = new Vector2(0.25f, 0.25f);
                record.BorderRightTop = c.kind == SkBatchedSprite.Kind.Cropped ? Vector2.one : new Vector2(0.25f, 0.25f);
                SkStaticMeshBatcher batcher = Built(record);
                Check.Equal(c.vertices, batcher.renderMesh.vertexCount, c.what + ": vertices");
                Check.Equal(c.indices, batcher.renderMesh.GetTriangles(0).Length, c.what + ": indices");
                Drop(batcher);
            }
            KitFixtures.Destroy(catalog);
        }

        [Test]
        public void LabelsTakeTheirTwoColours()
        {
            SkBitmapFont font = TextFixtures.Font("f");
            Color32[] colors = new Color32[8];
            for (int i = 0; i < colors.Length; i++)
                colors[i] = new Color32(255, 255, 255, 255);
            colors[4] = new Color32(255, 128, 0, 255);
            SkLabelData data = TextFixtures.Data("AB", 2);
            data.color = new Color32(128, 128, 128, 255);
            data.color2 = new Color32(0, 0, 255, 255);
            data.useGradient = true;
            data.font = font;
            SkStaticMeshBatcher.ColourLabel(colors, 0, colors.Length, data, font);
            Check.Equal(new Color32(128, 64, 0, 255), colors[4], "glyph (255, 128, 0) under the first colour");
            Check.Equal(new Color32(128, 128, 128, 255), colors[5], "vertex 5 takes the first colour");
            Check.Equal(new Color32(0, 0, 255, 255), colors[6], "vertex 6 the second");

            SkBatchedSprite record = new SkBatchedSprite();
            record.kind = SkBatchedSprite.Kind.Label;
            record.labelDataIndex = 0;
            record.labelText = "AB";
            record.toBatch = Matrix4x4.TRS(new Vector3(0f, 0f, 2f), Quaternion.identity, Vector3.one);
            SkStaticMeshBatcher batcher = Batcher(record);
            batcher.labelData = new SkLabelData[] { data };
            batcher.gameObject.SetActive(true);
            Mesh mesh = batcher.renderMesh;
            Check.Equal(8, mesh.vertexCount, "two glyph slots");
            Color32[] built = mesh.colors32;
            Check.True(built[5].r == 128 && built[6].b == 255 && built[6].r == 0, "the built label's colours");
            Check.Equal(2f, mesh.vertices[0].z, "placed by its matrix");
            Check.True(batcher.GetComponent<Renderer>().sharedMaterials[0] == font.material, "the font's material");
            Check.True(batcher.colliderMesh == null && batcher.GetComponent<MeshCollider>() == null, "labels have no collider");
            Drop(batcher, font);
        }

        [Test]
        public void BoxesOfSpritesMergeIntoOneMeshCollider()
        {
            SkSpriteCatalog catalog = KitFixtures.Catalog(BoxEntry("b", KitFixtures.SpriteMaterial()));
            SkBatchedSprite repeated = Record(catalog, 0, new Vector3(10f, 0f, 0f));
            repeated.kind = SkBatchedSprite.Kind.Repeated;
            repeated.pixelSize = new Vector2(8f, 8f);
            repeated.SetOption(SkBatchedSprite.Option.AddBox, true);
            SkBatchedSprite unboxed = Record(catalog, 0, Vector3.zero);
            unboxed.kind = SkBatchedSprite.Kind.Cropped;
            unboxed.CropHigh = Vector2.one;
            SkStaticMeshBatcher batcher = Built(Record(catalog, 0, Vector3.zero), repeated, unboxed);
            MeshCollider collider = batcher.GetComponent<MeshCollider>();
            Check.True(collider != null && collider.sharedMesh == batcher.colliderMesh, "one mesh collider with the batch's collider mesh");
            Check.Equal(16, batcher.colliderMesh.vertexCount, "16 vertices");
            Check.Equal(72, batcher.colliderMesh.triangles.Length, "72 indices");
            Check.Equal(new Vector3(1f, 1f, 1f), repeated.boxHalfSize, "the repeated sprite's box from its writer");
            Check.Equal(new Vector3(10f, 0f, -1f), batcher.colliderMesh.vertices[8], "its first corner in the batch");
            Check.Equal(8, batcher.colliderMesh.triangles[36], "its indices after the first box's vertices");

            batcher.SetFlag((int)SkStaticMeshBatcher.BatchFlags.MakeColliders, false);
            Check.True(batcher.GetComponent<MeshCollider>() == null && batcher.colliderMesh == null, "no colliders without the flag");
            Drop(batcher, catalog);

            catalog = KitFixtures.Catalog(BoxEntry("b", KitFixtures.SpriteMaterial()));
            SkStaticMeshBatcher guarded = Batcher(Record(catalog, 0, Vector3.zero));
            guarded.gameObject.AddComponent<BoxCollider>();
            MeshCollider foreign = guarded.gameObject.AddComponent<MeshCollider>();
            guarded.gameObject.SetActive(true);
            Check.True(guarded.colliderMesh == null && foreign.sharedMesh == null, "a mesh collider that is not the object's own: no colliders");
            Check.True(guarded.GetComponent<MeshCollider>() == foreign, "and it is left alone");
            Drop(guarded, catalog);
        }

        [Test]
        public void DefinitionMeshCollidersFollowTheBoxes()
        {
            SkSpriteEntry meshed = Entry("m", KitFixtures.SpriteMaterial());
            meshed.colliderKind = SkColliderKind.Mesh;
            meshed.colliderPoints = new Vector3[] { Vector3.zero, new Vector3(1f, 0f, 0f), new Vector3(0f, 1f, 0f) };
            meshed.colliderTriangles = new int[] { 0, 2, 1 };
            meshed.colliderTrianglesMirrored = new int[] { 0, 1, 2 };
            SkSpriteCatalog catalog = KitFixtures.Catalog(BoxEntry("b", meshed.material), meshed);
            SkBatchedSprite mirrored = Record(catalog, 1, new Vector3(5f, 0f, 0f));
            mirrored.toBatch = Matrix4x4.TRS(mirrored.offsetInParent, Quaternion.identity, new Vector3(-1f, 1f, 1f));
            mirrored.meshScale = new Vector3(2f, 2f, 2f);
            SkStaticMeshBatcher batcher = Built(Record(catalog, 0, Vector3.zero), mirrored);
            Mesh collider = batcher.colliderMesh;
            Check.Equal(11, collider.vertexCount, "a box and three collider vertices");
            int[] triangles = collider.triangles;
            Check.Equal(39, triangles.Length, "36 and 3 indices");
            Check.True(triangles[36] == 8 && triangles[37] == 9 && triangles[38] == 10, "the mirrored list, after the box's vertices");
            Check.Equal(new Vector3(3f, 0f, 0f), collider.vertices[9], "scaled by the mesh scale, then placed");
            Drop(batcher, catalog);
        }

        [Test]
        public void NormalsTurnByTheRecordAndTintsFollowTheCollection()
        {
            SkSpriteEntry lit = Entry("l", KitFixtures.SpriteMaterial());
            lit.normals = new Vector3[] { Vector3.back, Vector3.back, Vector3.back, Vector3.back };
            lit.tangents = new Vector4[] { new Vector4(1f, 0f, 0f, -1f), new Vector4(1f, 0f, 0f, -1f), new Vector4(1f, 0f, 0f, -1f), new Vector4(1f, 0f, 0f, -1f) };
            SkSpriteCatalog catalog = KitFixtures.Catalog(lit);
            catalog.colorsPremultiplied = true;
            SkBatchedSprite child = Record(catalog, 0, Vector3.zero);
            child.turnInParent = Quaternion.FromEulerDegrees(0f, 90f, 0f);
            child.toBatch = Matrix4x4.TRS(Vector3.zero, Quaternion.FromEulerDegrees(90f, 0f, 0f), Vector3.one) *
                            Matrix4x4.TRS(Vector3.zero, child.turnInParent, Vector3.one);
            child.tint = new Color(1f, 1f, 1f, 0.5f);
            SkStaticMeshBatcher batcher = Built(child);
            Mesh mesh = batcher.renderMesh;
            Vector3 n = mesh.normals[2];
            Check.True(Mathf.Abs(n.x + 1f) < 1e-5f && Mathf.Abs(n.y) < 1e-5f && Mathf.Abs(n.z) < 1e-5f, "the normal turns by the record's own rotation only: " + n);
            Vector4 t = mesh.tangents[2];
            Check.True(Mathf.Abs(t.z + 1f) < 1e-5f && t.w == -1f, "so does the tangent, keeping its w: " + t);
            Check.Equal(new Color32(127, 127, 127, 127), mesh.colors32[0], "the tint premultiplied for the collection");
            Drop(batcher, catalog);
        }

        [Test]
        public void TwoDimensionalSpritesMakeClosedOutlines()
        {
            // The outline spans what is drawn: the box of half size 1 at (2, 0), times the mesh scale.
            var cases = new[]
            {
                new { what = "mesh scale 1", meshScale = Vector3.one, low = new Vector2(1f, -1f), high = new Vector2(3f, 1f) },
                new { what = "mesh scale (2, 2, 1)", meshScale = new Vector3(2f, 2f, 1f), low = new Vector2(0f, -2f), high = new Vector2(4f, 2f) },
            };
            foreach (var c in cases)
            {
                SkSpriteEntry entry = BoxEntry("b", KitFixtures.SpriteMaterial());
                entry.physicsKind = SkPhysicsKind.World2D;
                SkSpriteCatalog catalog = KitFixtures.Catalog(entry);
                SkBatchedSprite record = Record(catalog, 0, new Vector3(2f, 0f, 0f));
                record.meshScale = c.meshScale;
                SkStaticMeshBatcher batcher = Batcher(record);
                Native.BeginLogCapture();
                batcher.gameObject.SetActive(true);
                string[] logged = Native.EndLogCapture();
                Check.Equal(1, logged.Length, c.what + ": one warning until the 2D world has edge colliders");
                Check.True(batcher.GetComponent<MeshCollider>() == null && batcher.colliderMesh == null, c.what + ": and no 3D collider");
                List<Vector2[]> paths = batcher.edgePaths;
                Check.Equal(1, paths.Count, c.what + ": one outline");
                Vector2[] expected = { c.low, new Vector2(c.high.x, c.low.y), c.high, new Vector2(c.low.x, c.high.y), c.low };
                Check.Equal(5, paths[0].Length, c.what + ": five points");
                for (int i = 0; i < 5; i++)
                    Check.Equal(expected[i], paths[0][i], c.what + ": point " + i);
                Bounds drawn = batcher.renderMesh.bounds;
                Check.Equal(new Vector2(drawn.min.x, drawn.min.y), c.low, c.what + ": the drawn sprite's lower corner");
                Check.Equal(new Vector2(drawn.max.x, drawn.max.y), c.high, c.what + ": and its upper one");
                Drop(batcher, catalog);
            }
        }

        [Test]
        public void RecordsWithoutAPathAreLeftOutWithAWarning()
        {
            SkSpriteCatalog catalog = KitFixtures.Catalog(BoxEntry("b", KitFixtures.SpriteMaterial()), BoxEntry("bare", null));
            SkBitmapFont font = TextFixtures.Font("f");
            SkSpriteCatalog gone = KitFixtures.QuadCatalog("g", 1f);
            KitFixtures.Destroy(gone);
            var cases = new[]
            {
                new { what = "no collection", catalog = (SkSpriteCatalog)null, kind = SkBatchedSprite.Kind.Plain, entry = 0, label = -1 },
                new { what = "a destroyed collection", catalog = gone, kind = SkBatchedSprite.Kind.NineSlice, entry = 0, label = -1 },
                new { what = "an index past the definitions", catalog = catalog, kind = SkBatchedSprite.Kind.Plain, entry = 2, label = -1 },
                new { what = "a negative index", catalog = catalog, kind = SkBatchedSprite.Kind.Cropped, entry = -4, label = -1 },
                new { what = "no material", catalog = catalog, kind = SkBatchedSprite.Kind.Plain, entry = 1, label = -1 },
                new { what = "a label index outside the label data", catalog = (SkSpriteCatalog)null, kind = SkBatchedSprite.Kind.Label, entry = 0, label = 1 },
                new { what = "a label without a font", catalog = (SkSpriteCatalog)null, kind = SkBatchedSprite.Kind.Label, entry = 0, label = 0 },
            };
            foreach (var c in cases)
            {
                SkBatchedSprite bad = Record(c.catalog, c.entry, Vector3.zero);
                bad.kind = c.kind;
                bad.labelDataIndex = c.label;
                bad.SetOption(SkBatchedSprite.Option.AddBox, true);
                SkStaticMeshBatcher batcher = Batcher(bad, Record(catalog, 0, new Vector3(3f, 0f, 0f)));
                batcher.labelData = new SkLabelData[] { TextFixtures.Data("A", 1) };
                Native.BeginLogCapture();
                batcher.gameObject.SetActive(true);
                string[] logged = Native.EndLogCapture();
                Check.Equal(1, logged.Length, c.what + ": one warning");
                Check.Equal(4, batcher.renderMesh.vertexCount, c.what + ": the good sprite alone is drawn");
                Check.Equal(8, batcher.colliderMesh.vertexCount, c.what + ": and alone has a box");
                Check.Equal(1, batcher.GetComponent<Renderer>().sharedMaterials.Length, c.what + ": one material");
                Drop(batcher);
            }
            KitFixtures.Destroy(catalog);
            KitFixtures.Destroy(font);
        }
    }
}
