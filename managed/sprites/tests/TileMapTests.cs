using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;
using SkRuntime.TileMap;

namespace QuarnSprites.Tests
{
    // Tile maps: tile words, layers and chunks, corner colours, the data asset, positions, the
    // build, chunk meshes, colliders and tile prefabs.
    public class TileMapTests
    {
        static readonly Color Blue = new Color(0f, 0f, 1f, 1f);

        static SkSpriteCatalog Catalog(int materials, params SkSpriteEntry[] entries) { return TileMapFixtures.Catalog(materials, entries); }

        static SkTileMapBehaviour Map(string name, int width, int height, int partition, SkSpriteCatalog catalog)
        {
            return TileMapFixtures.Map(name, width, height, partition, catalog);
        }

        static void Drop(SkTileMapBehaviour map) { TileMapFixtures.Drop(map); }

        [Test]
        public void TileWordsAndLayers()
        {
            Layer layer = new Layer(1, 130, 40, 32, 32);
            Check.Equal(5, layer.chunkCountX, "chunks across");
            Check.Equal(2, layer.chunkCountY, "chunks down");
            Check.Equal(0, layer.CountChunksWithStorage(), "no storage");
            Check.Equal(-1, layer.GetTile(129, 39), "absent tile");
            Check.Equal(0, layer.GetTileFlags(129, 39), "absent flags");

            layer.SetTile(0, 0, 5);
            TileChunk chunk = layer.GetChunk(0, 0);
            Check.Equal(1024, chunk.tiles.Length, "storage of one chunk");
            Check.Equal(5, chunk.tiles[0], "word 0");
            Check.Equal(-1, chunk.tiles[1], "other words empty");
            Check.True(chunk.dirty, "dirty after a store");
            layer.SetTileFlags(0, 0, 0x03000000);
            layer.SetTile(0, 0, 7);
            Check.Equal(0x03000000, layer.GetTileFlags(0, 0), "flags survive a sprite change");
            Check.Equal(7, layer.GetTile(0, 0), "new sprite");

            layer.SetTileFlags(1, 0, 0x01000000);
            Check.Equal(-1, layer.GetTileWord(1, 0), "flags on an empty cell");
            int empty = -1;
            SkTileMapBehaviour.SetTileFlag(ref empty, SkTileMapBehaviour.TileFlagFlipX, true);
            SkTileMapBehaviour.ToggleTileFlag(ref empty, SkTileMapBehaviour.TileFlagFlipX);
            Check.Equal(-1, empty, "flag operations leave -1");
            int word = 3 | SkTileMapBehaviour.TileFlagFlipX;
            SkTileMapBehaviour.ToggleTileFlag(ref word, SkTileMapBehaviour.TileFlagFlipX | SkTileMapBehaviour.TileFlagFlipY);
            Check.Equal(3, word, "toggling two bits of which one is set clears both");
            Check.Equal(-1, SkTileMapBehaviour.GetRawTile(-1), "raw of empty");
            Check.Equal(3, SkTileMapBehaviour.GetRawTile(3 | 0x78000000), "raw keeps the id only");

            int offset;
            TileChunk located = layer.LocateTile(33, 1, out offset);
            Check.True(located == layer.GetChunk(1, 0), "tile (33, 1) in chunk (1, 0)");
            Check.Equal(33, offset, "its offset");

            layer.ClearTile(0, 0);
            Check.Equal(1, layer.CountChunksWithStorage(), "clearing keeps storage");
            layer.OptimizeChunk(chunk);
            Check.Equal(0, layer.CountChunksWithStorage(), "optimising frees it");
            Check.Throws<System.IndexOutOfRangeException>(() => layer.GetChunk(5, 1), "chunk outside the grid");

            // Stored fields whose partition product wraps in 32 bits (65536 x 65537 = 65536 mod
            // 2^32) must not let a chunk of 65536 words pass as full storage.
            Layer wrapped = new Layer(1, 256, 256, 256, 256);
            wrapped.SetTile(0, 0, 1);
            wrapped.partitionWidth = 65536;
            wrapped.partitionHeight = 65537;
            wrapped.width = 70000;
            wrapped.height = 70000;
            Check.False(wrapped.CanAddress(300, 300), "a wrapped partition addresses nothing");
        }

        [Test]
        public void CornerColours()
        {
            CornerColorGrid grid = new CornerColorGrid(64, 64, 32, 32);
            Check.True(grid.IsEmpty(), "no blocks");
            Check.Equal(Color.white, grid.GetColor(10, 10), "white without blocks");
            grid.SetColor(32, 10, Color.red);
            Check.Equal(4, grid.colorBlocks.Length, "2 x 2 blocks");
            Check.Equal(new Color32(255, 0, 0, 255), grid.GetBlock(0, 0).colors[32 + 10 * 33], "block (0, 0) at local (32, 10)");
            Check.Equal(new Color32(255, 0, 0, 255), grid.GetBlock(1, 0).colors[0 + 10 * 33], "block (1, 0) at local (0, 10)");
            Check.True(grid.GetBlock(0, 0).dirty && grid.GetBlock(1, 0).dirty, "both dirty");
            Check.True(grid.GetBlock(0, 1).IsEmpty && grid.GetBlock(1, 1).IsEmpty, "the upper blocks have no storage");
            Check.Equal(Color.red, grid.GetColor(32, 10), "read back");

            var cases = new[] { new { x = 32, y = 32, blocks = "0,1,2,3" }, new { x = 64, y = 5, blocks = "1" }, new { x = 0, y = 0, blocks = "0" } };
            foreach (var c in cases)
            {
                CornerColorGrid g = new CornerColorGrid(64, 64, 32, 32);
                g.SetColor(c.x, c.y, Blue);
                var written = new List<string>();
                for (int i = 0; i < g.colorBlocks.Length; i++)
                    if (!g.colorBlocks[i].IsEmpty)
                        written.Add(i.ToString());
                Check.Equal(c.blocks, string.Join(",", written.ToArray()), "blocks written by corner (" + c.x + ", " + c.y + ")");
            }
            grid.SetColor(1, 1, Blue);
            grid.Clear(Blue);
            Check.Equal(0, grid.CountBlocksWithStorage(), "clearing to one colour drops the storage");
            Check.Equal(Blue, grid.GetColor(40, 40), "and reads the clear colour");
            grid.SetColor(3, 3, new Color(1f, 0.5f, 0f, 1f));
            Color32 bytes = new Color(1f, 0.5f, 0f, 1f);
            Check.Near(bytes.g / 255f, grid.GetColor(3, 3).g, 1e-6f, "a colour reads back as its bytes / 255");
        }

        [Test]
        public void DataAssetAndVisitOrder()
        {
            SkTileMapData data = ScriptableObject.CreateInstance<SkTileMapData>();
            Check.Equal(1, data.GetLayerInfoCount(), "one default layer");
            SkTileMapLayerInfo record = data.GetLayerInfos()[0];
            Check.Equal(0x70d32b98, record.layerId, "its id");
            Check.Equal(0f, record.z, "its z");
            Check.True(record.useColor && record.generateCollider && record.engineLayer == 0, "its defaults");
            SkTileMapLayerInfo[] copy = data.GetLayerInfos();
            copy[0] = new SkTileMapLayerInfo();
            Check.True(data.GetLayerInfos()[0] == record, "the records come as a copy");
            Check.True(data.GetSpriteRecordAt(-1) == null && data.GetSpriteRecordAt(0) == null, "no sprite records");
            data.spriteRecords = new SkTileSpriteRecord[] { new SkTileSpriteRecord { label = "a" } };
            data.EnsureSpriteRecords(3);
            Check.Equal("a", data.spriteRecords[0].label, "kept record");
            Check.Equal("", data.spriteRecords[2].label, "new record");
            float ox, oy;
            data.layout = SkTileMapData.LayoutKind.OffsetRows;
            data.GetTileOffset(out ox, out oy);
            Check.Equal(0.5f, ox, "offset rows");
            data.layout = (SkTileMapData.LayoutKind)5;
            data.GetTileOffset(out ox, out oy);
            Check.Equal(0f, ox, "unknown layout");

            int sx, ex, stx, sy, ey, sty;
            SkTileMapBehaviour.GetVisitOrder((SkTileMapData.ChunkOrder)3, 4, 2, out sx, out ex, out stx, out sy, out ey, out sty);
            Check.Equal("3,-1,-1,1,-1,-1", string.Join(",", new[] { sx, ex, stx, sy, ey, sty }.Select()), "order 3");
            Native.BeginLogCapture();
            SkTileMapBehaviour.GetVisitOrder((SkTileMapData.ChunkOrder)7, 4, 2, out sx, out ex, out stx, out sy, out ey, out sty);
            string[] logged = Native.EndLogCapture();
            Check.Equal(1, logged.Length, "order 7 logs once");
            Check.Equal("0,4,1,0,2,1", string.Join(",", new[] { sx, ex, stx, sy, ey, sty }.Select()), "and runs as order 0");
            Object.DestroyImmediate(data);
        }

        [Test]
        public void PositionsAndFlagGeometry()
        {
            SkTileMapBehaviour map = Map("positions", 10, 10, 32, Catalog(1, TileMapFixtures.Tile("t", false, 0)));
            float fx, fy;
            Check.True(map.GetTileFracAtPosition(new Vector3(3.25f, 4.5f, 0f), out fx, out fy), "inside");
            Check.Equal(new Vector2(3.25f, 4.5f), new Vector2(fx, fy), "fractional tile");
            Check.True(map.GetTileFracAtPosition(new Vector3(10f, 10f, 0f), out fx, out fy), "the far corner is inside");
            Check.False(map.GetTileFracAtPosition(new Vector3(-0.1f, 0f, 0f), out fx, out fy), "left of the map");
            int x, y;
            Check.False(map.GetTileAtPosition(new Vector3(-0.5f, 2f, 0f), out x, out y), "(-0.5, 2) outside");
            Check.Equal(0, x, "truncated toward zero");

            map.Build();
            map.SetTile(9, 9, 0, 0);
            Check.Equal(0, map.GetTileIdAtPosition(new Vector3(10f, 10f, 0f), 0), "the border reads the last tile");
            Check.Equal(-1, map.GetTile(0, 0, -1), "layer -1");
            Check.Equal(-1, map.GetTile(0, 0, 1), "layer past the end");
            Check.Equal(Color.white, map.GetInterpolatedColorAtPosition(new Vector3(1f, 1f, 0f)), "white without colours");
            map.cornerColors.SetColor(1, 1, Color.red);
            Check.Equal(map.cornerColors.clearColor, map.GetInterpolatedColorAtPosition(new Vector3(-3f, 1f, 0f)), "clear colour outside");
            map.cornerColors.Clear(Blue);
            map.cornerColors.SetColor(0, 0, Color.red);
            var near = new[]
            {
                new { at = new Vector3(0f, 0f, 0f), colour = Color.red, what = "the corner itself" },
                new { at = new Vector3(-0.5f, 0.5f, 0f), colour = Blue, what = "half a tile left of the map" },
                new { at = new Vector3(0.5f, -0.5f, 0f), colour = Blue, what = "half a tile below it" },
                new { at = new Vector3(-0.99f, -0.99f, 0f), colour = Blue, what = "just inside a tile off its corner" },
            };
            foreach (var c in near)
                Check.Equal(c.colour, map.GetInterpolatedColorAtPosition(c.at), "colour at " + c.what);
            Check.True(map.FindTileObject(0, 0, 0) == null, "no tile objects");

            map.data.layout = SkTileMapData.LayoutKind.OffsetRows;
            Check.Equal(new Vector3(2.5f, 3f, 0f), map.GetTilePosition(2, 3), "odd rows shift right");
            Check.Equal(new Vector3(2f, 2f, 0f), map.GetTilePosition(2, 2), "even rows do not");
            map.data.tileSize = new Vector3(2f, 1f, 1f);
            // Band k = 1 (rows 2 and 3), column 3: u, v inside the band.
            var points = new[] { new { u = 0.9f, v = 0.95f, x = 3, y = 3 }, new { u = 0.7f, v = 0.9f, x = 3, y = 3 }, new { u = 0.3f, v = 0.9f, x = 2, y = 3 } };
            foreach (var p in points)
            {
                Vector3 at = new Vector3((3f + p.u) * 2f, 2f * (1f + p.v), 0f);
                map.GetTileAtPosition(at, out x, out y);
                Check.Equal(p.x + "," + p.y, x + "," + y, "offset rows at u " + p.u + ", v " + p.v);
            }
            map.data.tileSize = Vector3.one;
            Vector3 v1 = new Vector3(1f, 0.5f, 0f);
            Check.Equal(new Vector3(0.5f, 0f, 0f), SkTileMapBehaviour.TransformTileVertex(map, null, v1, false, false, true), "rotate90");
            Check.Equal(new Vector3(0f, 0.5f, 0f), SkTileMapBehaviour.TransformTileVertex(map, null, v1, true, false, false), "flipX");
            Drop(map);
        }
    }

    static class IntArrayText
    {
        public static string[] Select(this int[] values)
        {
            return System.Array.ConvertAll(values, v => v.ToString());
        }
    }
}
