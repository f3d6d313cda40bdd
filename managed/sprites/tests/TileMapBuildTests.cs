using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;
using SkRuntime.TileMap;

namespace QuarnSprites.Tests
{
    // The tile map's build: objects, stacking, chunk meshes, colliders, prefabs and start-up.
    public class TileMapBuildTests
    {
        static SkTileMapBehaviour Map(string name, int size, int partition, SkSpriteCatalog catalog)
        {
            return TileMapFixtures.Map(name, size, size, partition, catalog);
        }

        static SkSpriteEntry Tile(string name, bool box, int slot) { return TileMapFixtures.Tile(name, box, slot); }

        static SkSpriteCatalog Catalog(int materials, params SkSpriteEntry[] entries) { return TileMapFixtures.Catalog(materials, entries); }

        static void Drop(SkTileMapBehaviour map) { TileMapFixtures.Drop(map); }

        static SkTileMapLayerInfo Record(int id, float z)
        {
            return new SkTileMapLayerInfo { name = "layer" + id, layerId = id, z = z };
        }

        [Test]
        public void BuildMakesNamedChunkObjectsUnderLayers()
        {
            SkTileMapBehaviour map = Map("built", 128, 32, Catalog(1, Tile("t", false, 0)));
            map.Build();
            map.SetTile(1, 1, 0, 0);
            map.SetTile(70, 40, 0, 0);
            map.Build();
            Check.Equal("built" + SkTileMapNames.RenderRootSuffix, map.renderRoot.name, "render root");
            Check.Equal(1, map.renderRoot.transform.childCount, "one layer object");
            Transform layer = map.renderRoot.transform.GetChild(0);
            Check.Equal(SkTileMapNames.DefaultLayer, layer.gameObject.name, "named by its record");
            Check.Equal(2, layer.childCount, "chunks with tiles only");
            string c0 = SkTileMapNames.ChunkPrefix + "0" + SkTileMapNames.ChunkSeparator + "0";
            string c1 = SkTileMapNames.ChunkPrefix + "2" + SkTileMapNames.ChunkSeparator + "1";
            Check.True(layer.Find(c0) != null && layer.Find(c1) != null, "chunks (0, 0) and (2, 1) by name");
            Vector3 at = layer.Find(c1).localPosition;
            Check.Equal(new Vector2(64f, 32f), new Vector2(at.x, at.y), "chunk (2, 1) at its first tile");
            Check.Near(-6e-6f, layer.Find(c1).localPosition.z, 1e-7f, "stacked below the six chunks visited before it");

            // One tile changes: the other chunk's mesh is not rebuilt.
            Mesh other = map.layers[0].GetChunk(2, 1).mesh;
            other.name = "marked";
            map.SetTile(2, 2, 0, 0);
            Mesh first = map.layers[0].GetChunk(0, 0).mesh;
            map.Build();
            Check.Equal(4, other.vertexCount, "the untouched chunk keeps its mesh");
            Check.Equal(8, first.vertexCount, "the changed chunk is rebuilt");
            Drop(map);
        }

        [Test]
        public void LayersStackAndFollowTheirRecords()
        {
            SkTileMapBehaviour map = Map("layers", 64, 32, Catalog(1, Tile("t", false, 0)));
            map.data.layerRecords = new List<SkTileMapLayerInfo> { Record(1, 0.1f), Record(2, 0.5f) };
            map.Build();
            map.SetTile(0, 0, 0, 0);
            map.SetTile(33, 0, 1, 0);
            map.Build();
            Check.Equal(0f, map.layers[0].gameObject.transform.localPosition.z, "layer 0 at 0");
            Check.Equal(-0.5f, map.layers[1].gameObject.transform.localPosition.z, "layer 1 one step down");
            Check.Near(-0.000001f, map.layers[1].GetChunk(1, 0).gameObject.transform.localPosition.z, 1e-9f, "chunk (1, 0) below chunk (0, 0)");
            map.data.absoluteLayerZ = true;
            map.layers[0].gameObject.SetActive(false);
            map.Build();
            Check.Near(-0.1f, map.layers[0].gameObject.transform.localPosition.z, 1e-6f, "absolute z of layer 0");
            Check.Near(-0.5f, map.layers[1].gameObject.transform.localPosition.z, 1e-6f, "absolute z of layer 1");
            Check.False(map.layers[0].gameObject.activeSelf, "an inactive layer stays inactive");

            GameObject dropped = map.layers[1].gameObject;
            map.data.layerRecords.RemoveAt(1);
            map.Build();
            Check.Equal(1, map.layers.Length, "the removed record's layer is dropped");
            Check.True(dropped != null, "its objects stay");
            Drop(map);
            Object.DestroyImmediate(dropped);
        }

        [Test]
        public void ChunkMeshesFollowFlagsAndMaterials()
        {
            SkSpriteCatalog catalog = Catalog(3, Tile("a", false, 0), Tile("b", false, 1), Tile("c", false, 2));
            SkTileMapBehaviour map = Map("meshes", 8, 8, catalog);
            map.Build();
            int[] stored = { 0, 3, 1, 2, 3, 0 };
            var cases = new[] { new { flags = 0, reversed = false }, new { flags = SkTileMapBehaviour.TileFlagFlipX, reversed = true },
                                new { flags = SkTileMapBehaviour.TileFlagFlipX | SkTileMapBehaviour.TileFlagFlipY, reversed = false } };
            foreach (var c in cases)
            {
                map.layers[0].SetTileWord(0, 0, 2 | c.flags);
                map.Build();
                Mesh mesh = map.layers[0].GetChunk(0, 0).mesh;
                Check.Equal(4, mesh.vertexCount, "one quad tile, flags " + c.flags);
                Check.Equal(1, mesh.subMeshCount, "one sub-mesh");
                int[] indices = mesh.GetTriangles(0);
                Check.Equal(6, indices.Length, "six indices");
                for (int j = 0; j < 6; j++)
                    Check.Equal(stored[c.reversed ? 5 - j : j], indices[j], "index " + j + ", flags " + c.flags);
                Material[] materials = map.layers[0].GetChunk(0, 0).gameObject.GetComponent<MeshRenderer>().sharedMaterials;
                Check.Equal(1, materials.Length, "one renderer material");
                Check.True(materials[0] == catalog.drawMaterials[2], "material instance 2");
            }
            map.SetTile(1, 0, 0, 7);
            map.Build();
            Check.Equal(4, map.layers[0].GetChunk(0, 0).mesh.vertexCount, "an unknown sprite is not drawn");

            map.layers[0].SetTileWord(0, 0, 2);
            map.cornerColors.SetColor(1, 1, new Color(1f, 0f, 0f, 1f));
            map.Build();
            Color[] colors = map.layers[0].GetChunk(0, 0).mesh.colors;
            Check.Equal(new Color(1f, 0f, 0f, 1f), colors[3], "the top-right corner's colour on the top-right vertex");
            Check.Equal(Color.white, colors[0], "white at the opposite corner");
            Drop(map);
        }

        [Test]
        public void MeshCollidersWeldAndDropSharedWalls()
        {
            SkTileMapBehaviour map = Map("walls", 8, 8, Catalog(1, Tile("box", true, 0)));
            map.Build();
            foreach (int[] neighbour in new[] { new[] { 1, 0 }, new[] { 0, 1 } })
            {
                map.ClearTile(1, 0, 0);
                map.ClearTile(0, 1, 0);
                map.SetTile(0, 0, 0, 0);
                map.SetTile(neighbour[0], neighbour[1], 0, 0);
                map.ForceRebuild();
                TileChunk chunk = map.layers[0].GetChunk(0, 0);
                Check.True(chunk.meshCollider != null, "one mesh collider");
                Check.Equal(12, chunk.colliderMesh.vertexCount, "welded vertices, neighbour " + neighbour[0] + "," + neighbour[1]);
                Check.Equal(36, chunk.colliderMesh.triangles.Length, "outer faces only");
            }
            map.ClearTile(0, 1, 0);
            map.ClearTile(0, 0, 0);
            map.Build();
            Check.True(map.layers[0].GetChunk(0, 0).meshCollider == null, "no colliding tiles: no collider");

            Vector3[] close = { new Vector3(0f, 0f, 0f), new Vector3(0.005f, 0f, 0f), new Vector3(0.02f, 0f, 0f) };
            int[] tri = { 0, 1, 2 };
            Check.Equal(2, ChunkMeshColliderBuilder.WeldVertices(close, tri).Length, "0.005 apart merge, 0.02 apart do not");
            Check.Equal("0,0,1", string.Join(",", System.Array.ConvertAll(tri, i => i.ToString())), "indices remapped");
            Check.Equal(2, ChunkMeshColliderBuilder.RemoveDoubleTriangles(new[] { 0, 1, 2, 2, 1, 0, 3, 4, 5 }).Length / 3 + 1,
                        "a coincident pair goes, a lone triangle stays");
            Check.Equal(3, ChunkMeshColliderBuilder.RemoveDoubleTriangles(new[] { 0, 1, 2, 1, 2, 0, 2, 0, 1 }).Length, "three equal leave one");

            // Six indices are not welded: a two-triangle mesh shape with two coincident points.
            SkSpriteEntry flat = Tile("flat", false, 0);
            flat.colliderKind = SkColliderKind.Mesh;
            flat.colliderPoints = new[] { Vector3.zero, Vector3.right, Vector3.up, Vector3.up };
            flat.colliderTriangles = new[] { 0, 1, 2, 0, 3, 1 };
            SkTileMapBehaviour single = Map("flat", 8, 8, Catalog(1, flat));
            single.Build();
            single.SetTile(0, 0, 0, 0);
            single.Build();
            Check.Equal(4, single.layers[0].GetChunk(0, 0).colliderMesh.vertexCount, "six indices keep every vertex");

            // One mirror flag reverses the box's triangles, two keep their order.
            Vector3[] vertices;
            int[] plain, one, two;
            TileChunk c0 = map.layers[0].GetChunk(0, 0);
            map.layers[0].SetTileWord(0, 0, 0);
            ChunkMeshColliderBuilder.BuildColliderGeometry(map, map.layers[0], c0, 0, 0, out vertices, out plain);
            map.layers[0].SetTileWord(0, 0, SkTileMapBehaviour.TileFlagFlipY);
            ChunkMeshColliderBuilder.BuildColliderGeometry(map, map.layers[0], c0, 0, 0, out vertices, out one);
            map.layers[0].SetTileWord(0, 0, SkTileMapBehaviour.TileFlagFlipX | SkTileMapBehaviour.TileFlagFlipY);
            ChunkMeshColliderBuilder.BuildColliderGeometry(map, map.layers[0], c0, 0, 0, out vertices, out two);
            System.Array.Reverse(one);
            Check.Equal(string.Join(",", System.Array.ConvertAll(plain, i => i.ToString())), string.Join(",", System.Array.ConvertAll(one, i => i.ToString())), "one flag reverses");
            Check.Equal(string.Join(",", System.Array.ConvertAll(plain, i => i.ToString())), string.Join(",", System.Array.ConvertAll(two, i => i.ToString())), "two flags keep");
            Drop(map);
            Drop(single);
        }

        static string Points(Vector2[] chain)
        {
            return string.Join(" ", System.Array.ConvertAll(chain, p => p.x + "," + p.y));
        }

        [Test]
        public void EdgeChainsOutlineTheSolidTiles()
        {
            SkSpriteEntry box = Tile("box", true, 0);
            box.physicsKind = SkPhysicsKind.World2D;
            SkSpriteEntry outlines = Tile("outlines", false, 0);
            outlines.physicsKind = SkPhysicsKind.World2D;
            outlines.colliderKind = SkColliderKind.Mesh;
            outlines.polygonPaths = new[]
            {
                new SkColliderPath { points = new[] { new Vector2(0f, 0f), new Vector2(0.4f, 0f), new Vector2(0.4f, 0.4f) } },
                new SkColliderPath { points = new[] { new Vector2(0.6f, 0.6f), new Vector2(1f, 0.6f), new Vector2(1f, 1f) } },
            };
            SkTileMapBehaviour map = Map("chains", 8, 8, Catalog(1, box, outlines));
            map.Build();
            Layer layer = map.layers[0];
            TileChunk chunk = layer.GetChunk(0, 0);
            map.SetTile(0, 0, 0, 0);
            List<Vector2[]> chains = ChunkEdgeColliderBuilder.BuildChunkEdgeColliders(map, layer, chunk, 0, 0);
            Check.Equal(1, chains.Count, "one box, one chain");
            Check.Equal("0,0 1,0 1,1 0,1 0,0", Points(chains[0]), "its corners and the first again");
            foreach (int[] n in new[] { new[] { 1, 0 }, new[] { 0, 1 } })
            {
                map.ClearTile(1, 0, 0);
                map.ClearTile(0, 1, 0);
                map.SetTile(n[0], n[1], 0, 0);
                chains = ChunkEdgeColliderBuilder.BuildChunkEdgeColliders(map, layer, chunk, 0, 0);
                Check.Equal(1, chains.Count, "two neighbours, one chain");
                Check.Equal(5, chains[0].Length, "the outer corners and the first again, neighbour " + n[0] + "," + n[1]);
            }
            map.ClearTile(1, 0, 0);
            map.ClearTile(0, 1, 0);
            layer.SetTileWord(0, 0, SkTileMapBehaviour.TileFlagFlipX);
            chains = ChunkEdgeColliderBuilder.BuildChunkEdgeColliders(map, layer, chunk, 0, 0);
            Check.Equal(1, chains.Count, "a mirrored box is one closed chain");
            Check.Equal(5, chains[0].Length, "of five points");
            map.SetTile(0, 0, 0, 1);
            chains = ChunkEdgeColliderBuilder.BuildChunkEdgeColliders(map, layer, chunk, 0, 0);
            Check.Equal(2, chains.Count, "two closed outlines, two chains");
            Check.Equal(4, chains[1].Length, "each from its own points, closed");

            Vector2[] bent = { new Vector2(0f, 0f), new Vector2(1f, 0f), new Vector2(2f, 0.05f) };
            chains = ChunkEdgeColliderBuilder.JoinEdgesIntoChains(bent, new[] { 0, 1, 1, 2 });
            Check.Equal(3, chains[0].Length, "a bend with Dot <= 0.999 keeps its point");
            Vector2[] straight = { new Vector2(0f, 0f), new Vector2(1f, 0f), new Vector2(2f, 0.01f) };
            chains = ChunkEdgeColliderBuilder.JoinEdgesIntoChains(straight, new[] { 0, 1, 1, 2 });
            Check.Equal(2, chains[0].Length, "a nearly straight run drops it");

            // The build gives the chunk one edge collider per chain, reused on the next build.
            map.SetTile(4, 4, 0, 0);
            Native.BeginLogCapture();
            map.ForceRebuild();
            string[] logged = Native.EndLogCapture();
            Check.Equal(0, logged.Length, "no warning while edge colliders can be made");
            chains = ChunkEdgeColliderBuilder.BuildChunkEdgeColliders(map, layer, chunk, 0, 0);
            Check.Equal(chains.Count, chunk.edgeColliders.Count, "one edge collider per chain");
            Check.True(chunk.edgeColliders.TrueForAll(c => c is EdgeCollider2D), "edge colliders");
            Collider2D first = chunk.edgeColliders[0];
            ChunkEdgeColliderBuilder.BuildChunkEdgeColliders(map, layer, chunk, 0, 0);
            Check.True(first == chunk.edgeColliders[0], "reused");

            // Without the 2D world's edge collider the build warns once, naming the map.
            var make = ChunkEdgeColliderBuilder.AddEdgeCollider;
            ChunkEdgeColliderBuilder.AddEdgeCollider = gameObject => null;
            foreach (Collider2D collider in chunk.edgeColliders)
                QuarnEngine.Object.DestroyImmediate(collider);
            chunk.edgeColliders.Clear();
            Native.BeginLogCapture();
            map.ForceRebuild();
            logged = Native.EndLogCapture();
            ChunkEdgeColliderBuilder.AddEdgeCollider = make;
            Check.Equal(1, logged.Length, "one warning");
            Check.True(logged[0].Contains("\"chains\""), "naming the map");
            Drop(map);
        }

        [Test]
        public void PrefabsArePlacedReusedAndStashed()
        {
            SkTileMapBehaviour map = Map("prefabs", 8, 4, Catalog(1, Tile("plain", false, 0), Tile("tree", false, 0)));
            GameObject prefab = new GameObject("tree");
            prefab.transform.position = new Vector3(0f, 0.5f, 0f);
            map.data.tilePrefabs = new GameObject[] { null, prefab };
            map.Build();
            map.SetTile(0, 0, 0, 1);
            map.SetTile(2, 0, 0, 1);
            map.SetTile(5, 0, 0, 1);
            map.SetTile(1, 0, 0, 0);
            map.Build();
            Check.Equal(3, map.GetTileObjectCount(), "three instances");
            string sep = SkTileMapNames.ChunkSeparator;
            Check.Equal("tree" + sep + "1,tree" + sep + "2,tree" + sep + "3",
                        string.Join(",", map.GetTileObjectList().ConvertAll(r => r.gameObject.name).ToArray()), "counted in visiting order");
            Check.Equal(4, map.layers[0].GetChunk(0, 0).mesh.vertexCount, "prefab tiles are not drawn");
            GameObject second = map.FindTileObject(2, 0, 0);
            Check.True(second.transform.parent == map.layers[0].GetChunk(0, 0).gameObject.transform, "a child of its chunk");

            map.ForceRebuild();
            Check.True(map.FindTileObject(2, 0, 0) == second, "a forced rebuild reuses the instance");
            Check.Equal("tree" + sep + "2", second.name, "and its name");
            Check.True(second.transform.parent == map.layers[0].GetChunk(0, 0).gameObject.transform, "back under its chunk");

            // Only chunk (1, 0) changes: the records of chunk (0, 0) stay.
            map.SetTile(6, 0, 0, 1);
            map.Build();
            Check.Equal(4, map.GetTileObjectCount(), "an incremental build keeps the other chunk's records");
            Check.True(map.FindTileObject(2, 0, 0) == second, "including this one");

            map.ClearTile(2, 0, 0);
            map.ForceRebuild();
            Check.True(second != null && second.transform.parent == map.prefabStash.transform, "a cleared tile's instance stays in the stash");
            Check.True(map.FindTileObject(2, 0, 0) == null, "and loses its record");

            map.data.spriteRecords = new SkTileSpriteRecord[] { null, new SkTileSpriteRecord { offsetByPrefabPosition = true } };
            map.SetTile(2, 0, 0, 1);
            map.ForceRebuild();
            Check.Equal(new Vector3(2f, 0.5f, 0f), map.FindTileObject(2, 0, 0).transform.localPosition, "moved by the prefab's position");

            GameObject bush = new GameObject("bush");
            map.data.tilePrefabs[1] = bush;
            map.layers[0].GetChunk(0, 0).dirty = true;
            map.Build();
            Check.Equal("bush" + sep + "1", map.FindTileObject(0, 0, 0).name, "a changed prefab gives a new instance");
            Drop(map);
            Object.DestroyImmediate(prefab);
            Object.DestroyImmediate(bush);
        }

        [Test]
        public void BadStorageAndStartUp()
        {
            SkTileMapBehaviour map = Map("broken", 8, 4, Catalog(1, Tile("t", false, 0)));
            map.Build();
            map.SetTile(0, 0, 0, 0);
            map.layers[0].GetChunk(0, 0).tiles = new int[3];
            map.cornerColors.colorBlocks = new CornerColorBlock[1];
            Native.BeginLogCapture();
            map.ForceRebuild();
            string[] logged = Native.EndLogCapture();
            Check.Equal(2, logged.Length, "one error for the layer, one for the colours");
            Check.True(logged[0].Contains("broken") && logged[0].Contains(SkTileMapNames.DefaultLayer), "naming map and layer");
            Check.Equal(0, map.layers[0].CountChunksWithStorage(), "the layer starts empty");
            Check.True(map.cornerColors.IsEmpty(), "the colours too");

            // A layer kept from data of a smaller size: cells beyond it read as absent.
            map.layers[0].Init(map.layers[0].layerId, 4, 4, 4, 4);
            map.SetTile(6, 1, 0, 0);
            Check.Equal(-1, map.GetTile(6, 1, 0), "outside the layer's own size");
            map.width = 0;
            map.partitionWidth = 0;
            Native.BeginLogCapture();
            map.Build();
            logged = Native.EndLogCapture();
            Check.Equal(1, logged.Length, "a map of partition 0 is refused with one error");
            map.width = 8;
            map.partitionWidth = 8;

            System.Func<int> saved = SkTileMapBehaviour.PlatformCode;
            try
            {
                foreach (int platform in new[] { 7, 8 })
                {
                    SkTileMapBehaviour.PlatformCode = () => platform;
                    SkTileMapBehaviour edited = Map("edited", 8, 4, Catalog(1, Tile("t", false, 0)));
                    edited.editMode = true;
                    Native.BeginLogCapture();
                    edited.Awake();
                    logged = Native.EndLogCapture();
                    Check.False(edited.editMode, "edit mode ends on platform " + platform);
                    Check.True(edited.renderRoot != null, "and the map is built");
                    Check.Equal(platform == 7 ? 0 : 1, logged.Length, "an error on the device only");
                    Drop(edited);
                }
            }
            finally
            {
                SkTileMapBehaviour.PlatformCode = saved;
            }
            Drop(map);
        }
    }
}
