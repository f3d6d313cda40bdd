using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    public class PlainSpriteTests
    {
        // A collection of two quads (named "one" and "two", different sizes) and a custom
        // triangle shape, and a plain sprite showing "one".
        static SkPlainSprite MakeSprite(out SkSpriteCatalog catalog)
        {
            Material material = KitFixtures.SpriteMaterial();
            SkSpriteEntry one = KitFixtures.Quad("one", 1f, 1f), two = KitFixtures.Quad("two", 2f, 0.5f);
            SkSpriteEntry tri = KitFixtures.Quad("tri", 1f, 1f);
            tri.positions = new Vector3[] { Vector3.zero, Vector3.right, Vector3.up };
            tri.uvs = new Vector2[3];
            tri.indices = new int[] { 0, 2, 1 };
            tri.customGeometry = true;
            foreach (SkSpriteEntry e in new[] { one, two, tri })
                e.material = material;
            catalog = KitFixtures.Catalog(one, two, tri);
            catalog.materials = new Material[] { material };
            catalog.ownsResources = true;
            return SkPlainSprite.AddComponent(new GameObject("sprite"), catalog, 0);
        }

        static void Clean(SkPlainSprite sprite, SkSpriteCatalog catalog)
        {
            KitFixtures.Destroy(sprite);
            KitFixtures.Destroy(catalog);
        }

        [Test]
        public void AMeshColliderDefinitionGivesTheColliderItsScaledMesh()
        {
            SkSpriteEntry entry = KitFixtures.Quad("walled", 1f, 1f);
            entry.material = KitFixtures.SpriteMaterial();
            entry.colliderKind = SkColliderKind.Mesh;
            entry.colliderPoints = new Vector3[] { Vector3.zero, Vector3.right, Vector3.up };
            entry.colliderTriangles = new int[] { 0, 2, 1 };
            entry.colliderTrianglesMirrored = new int[] { 0, 1, 2 };
            SkSpriteCatalog catalog = KitFixtures.Catalog(entry);
            catalog.materials = new Material[] { entry.material };
            catalog.ownsResources = true;
            SkPlainSprite sprite = SkPlainSprite.AddComponent(new GameObject("walled"), catalog, 0);
            sprite.scale = new Vector3(2f, 2f, 1f);
            sprite.Build();
            MeshCollider collider = sprite.GetComponent<MeshCollider>();
            Check.True(collider != null, "a mesh collider is added");
            Mesh mesh = collider.sharedMesh;
            Check.True(mesh != null, "the collider holds the sprite's collider mesh");
            Check.Equal(3, mesh.vertexCount, "the definition's points");
            Check.Equal(new Vector3(2f, 0f, 0f), mesh.vertices[1], "scaled by the sprite");
            Check.Equal("0,2,1", string.Join(",", System.Array.ConvertAll(mesh.triangles, i => i.ToString())), "the unmirrored triangles");
            Clean(sprite, catalog);
        }

        [Test]
        public void SwitchingBetweenQuadsRewritesVerticesOnly()
        {
            SkSpriteCatalog catalog;
            SkPlainSprite sprite = MakeSprite(out catalog);
            Mesh mesh = sprite.GetMesh();
            Check.True(sprite.GetComponent<MeshFilter>().sharedMesh == mesh, "the filter draws the sprite's mesh");
            Check.True(sprite.GetComponent<Renderer>().sharedMaterial == catalog.materials[0], "the definition's material");
            Check.Equal(4, mesh.vertexCount, "a quad");

            // Triangles put on the mesh from outside survive a vertex-only rewrite.
            int[] marker = { 0, 1, 2, 1, 3, 2 };
            mesh.triangles = marker;
            Vector3[] positions = sprite.meshPositions;
            int swaps = 0;
            sprite.spriteSwapped += s => swaps++;
            Check.True(sprite.SetSpriteByName("two"), "a known name");
            Check.True(ReferenceEquals(positions, sprite.meshPositions), "the same positions array");
            Check.Equal("0,1,2,1,3,2", string.Join(",", System.Array.ConvertAll(mesh.triangles, i => i.ToString())), "no triangles re-sent");
            Check.Equal(new Vector3(2f, 0.5f, 0f), mesh.vertices[3], "the new quad's corner");
            Check.Equal(1, swaps, "one sprite-changed event");

            string missing = "no-such-sprite";
            bool result = true;
            CapturedLog log = CapturedLog.Of(() => result = sprite.SetSpriteByName(missing));
            Check.False(result, "an unknown name");
            Check.True(log.Texts.Length == 1 && log.Texts[0].Contains(missing), "one error naming it");
            Check.Equal(1, sprite.GetSpriteIndex(), "the sprite is unchanged");
            Check.Equal(1, swaps, "no event");

            sprite.SetSpriteByName("tri");
            Check.Equal(3, mesh.vertexCount, "custom geometry rebuilds the mesh");
            Check.Equal("0,2,1", string.Join(",", System.Array.ConvertAll(mesh.triangles, i => i.ToString())), "with its own triangles");
            sprite.SetSpriteById(99);
            Check.Equal(2, sprite.GetSpriteIndex(), "an index past the end shows the last definition");
            Clean(sprite, catalog);
        }

        [Test]
        public void ColoursScaleAndSortingOrderReachTheMesh()
        {
            SkSpriteCatalog catalog;
            SkPlainSprite sprite = MakeSprite(out catalog);
            catalog.colorsPremultiplied = true;
            sprite.SetColor(new Color(1f, 0.5f, 0f, 0.5f));
            foreach (Color32 c in sprite.GetMesh().colors32)
                Check.Equal(new Color32(127, 63, 0, 127), c, "premultiplied vertex colour");

            sprite.SetSortingOrder(3);
            Check.Equal(3, sprite.GetComponent<Renderer>().sortingOrder, "the renderer's sorting order");
            sprite.SetScale(new Vector3(2f, 1f, 1f));
            Check.Near(-0.03f, sprite.GetMesh().bounds.center.z, 1e-7f, "sorting order 3 puts the bounds centre at z -0.03");
            Check.Equal(new Vector3(2f, 1f, 0f), sprite.GetMesh().vertices[3], "scaled geometry");

            sprite.SetFlipX(true);
            Check.Equal(new Vector3(-2f, 1f, 1f), sprite.GetScale(), "flip x");
            int swaps = 0;
            sprite.spriteSwapped += s => swaps++;
            sprite.SetFlipX(true);
            Check.Equal(0, swaps, "flipping again changes nothing");
            Clean(sprite, catalog);
        }

        [Test]
        public void NormalsGoWithTheDefinitionThatHasThem()
        {
            SkSpriteCatalog catalog;
            SkPlainSprite sprite = MakeSprite(out catalog);
            catalog.definitions[0].normals = new Vector3[] { Vector3.back, Vector3.back, Vector3.back, Vector3.back };
            sprite.RebuildNow();
            Check.Equal(4, sprite.GetMesh().normals.Length, "the quad with normals");
            sprite.SetSpriteByName("two");
            Check.Equal(0, sprite.GetMesh().normals.Length, "after the change the mesh has no normals");
            Clean(sprite, catalog);
        }

        [Test]
        public void ResizeToBoundsMovesTheLowEdge()
        {
            SkSpriteCatalog catalog;
            SkPlainSprite sprite = MakeSprite(out catalog);
            sprite.ResizeToBounds(new Vector3(-1f, 0f, 0f), Vector3.zero);
            Check.Near(1.5f, sprite.GetScale().x, 1e-6f, "a 2-unit sprite grown by 1 unit");
            Check.Near(-2f, sprite.transform.position.x + sprite.GetBounds().min.x, 1e-5f, "its left edge moved 1 unit left");
            Clean(sprite, catalog);
        }

        [Test]
        public void AnEmptyCollectionGivesNoCurrentDefinition()
        {
            SkSpriteCatalog empty = KitFixtures.Catalog();
            SkPlainSprite sprite = new GameObject("empty").AddComponent<SkPlainSprite>();
            sprite.SetCollectionAndSprite(empty, 0);
            Check.True(sprite.GetCurrentDefinition() == null, "no current definition");
            Check.Equal(-1, sprite.GetSpriteIndex(), "index -1");
            Clean(sprite, empty);
        }
    }
}
