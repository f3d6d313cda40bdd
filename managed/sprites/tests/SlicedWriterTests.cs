using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    public class SlicedWriterTests
    {
        // A square tile of size x size units, one unit per texture pixel.
        static SkSpriteEntry Tile(float size)
        {
            SkSpriteEntry tile = KitFixtures.Quad("tile", size / 2f, size / 2f);
            tile.texelExtent = new Vector2(1f, 1f);
            return tile;
        }

        static string Join(IEnumerable<float> values)
        {
            var texts = new List<string>();
            foreach (float v in values)
                texts.Add(v.ToString(System.Globalization.CultureInfo.InvariantCulture));
            return string.Join(",", texts.ToArray());
        }

        [Test]
        public void NineSliceBordersKeepTheirSizeWhenStretched()
        {
            SkSpriteEntry tile = Tile(32f);
            Vector3[] positions = new Vector3[17];
            Vector2[] uvs = new Vector2[17];
            Vector3 centre, extent;
            // 8-pixel borders of a 32-pixel sprite over 96 x 48 pixels, from vertex 1 on.
            SkSpriteMeshWriter.WriteNineSlice(positions, uvs, 1, out centre, out extent, tile, Vector3.one, new Vector2(96f, 48f),
                                              0.25f, 0.25f, 0.25f, 0.25f, 0, 0f, 0.5f);
            Check.Equal("0,8,88,96", Join(new[] { positions[1].x, positions[2].x, positions[3].x, positions[4].x }), "column x: 8-unit borders");
            Check.Equal("0,8,40,48", Join(new[] { positions[1].y, positions[5].y, positions[9].y, positions[13].y }), "row y: 8-unit borders");
            Check.Equal(new Vector2(0.25f, 0.75f), uvs[1 + 4 * 2 + 1], "the centre's upper-left uv");
            Check.Equal(new Vector3(48f, 24f, 0f), centre, "the area's centre");
            Check.Equal(new Vector3(48f, 24f, 0.5f), extent, "the area's half size");

            // Anchor 1 (lower centre) over 7 pixels shifts by whole pixels: -3.
            SkSpriteMeshWriter.WriteNineSlice(positions, uvs, 0, out centre, out extent, tile, Vector3.one, new Vector2(7f, 4f),
                                              0f, 0f, 0f, 0f, 1, 0f, 0.5f);
            Check.Equal(-3f, positions[0].x, "whole-pixel anchor shift");
            Check.Equal(positions[0].y, positions[4].y, "zero borders: rows 0 and 1 coincide");

            int vertices, indices;
            SkSpriteMeshWriter.CountNineSlice(out vertices, out indices, tile, true);
            Check.Equal(48, indices, "hollow");
            int[] full = new int[54], hollow = new int[48];
            SkSpriteMeshWriter.WriteNineSliceIndices(full, 0, 0, tile, false);
            SkSpriteMeshWriter.WriteNineSliceIndices(hollow, 0, 0, tile, true);
            Check.Equal("5,10,6,9,10,5", string.Join(",", System.Array.ConvertAll(full, i => i.ToString()), 48, 6), "the centre cell last, wound like a quad");
            for (int i = 0; i < 48; i++)
                Check.Equal(full[i], hollow[i], "hollow keeps the eight border cells, entry " + i);
            SkSpriteEntry triangle = Tile(32f);
            triangle.positions = new Vector3[3];
            SkSpriteMeshWriter.CountNineSlice(out vertices, out indices, triangle, false);
            Check.Equal(0, vertices + indices, "only a quad can be sliced");
        }

        [Test]
        public void RepeatCutsTheLastColumnAndItsUvs()
        {
            SkSpriteEntry tile = Tile(16f);
            Vector2 size = new Vector2(40f, 16f);
            int vertices, indices;
            SkSpriteMeshWriter.CountRepeat(out vertices, out indices, tile, size);
            Check.Equal(12, vertices, "3 columns x 1 row");
            Check.Equal(18, indices, "6 per tile");
            Vector3[] positions = new Vector3[vertices];
            Vector2[] uvs = new Vector2[vertices];
            Vector3 centre, extent;
            SkSpriteMeshWriter.WriteRepeat(positions, uvs, 0, out centre, out extent, tile, Vector3.one, size, 0, 0f, 0.5f);
            Check.Equal("0,16,16,32,32,40", Join(new[] { positions[0].x, positions[1].x, positions[4].x, positions[5].x, positions[8].x, positions[9].x }),
                        "two whole tiles, the third cut at 8 units");
            Check.Equal(new Vector2(0.5f, 1f), uvs[11], "the cut tile's uv stops half way");
            Check.Equal(new Vector2(1f, 1f), uvs[7], "a whole tile's uv");
            Check.Equal(new Vector3(20f, 8f, 0f), centre, "centre of 40 x 16");

            // Exactly two tiles: the tolerance keeps the second whole; anchor 4 centres them.
            size = new Vector2(32f, 16f);
            SkSpriteMeshWriter.CountRepeat(out vertices, out indices, tile, size);
            positions = new Vector3[vertices];
            uvs = new Vector2[vertices];
            SkSpriteMeshWriter.WriteRepeat(positions, uvs, 0, out centre, out extent, tile, Vector3.one, size, 4, 0f, 0.5f);
            Check.Equal("-16,16", Join(new[] { positions[0].x, positions[7].x }), "centred span");
            Check.Equal(new Vector2(1f, 1f), uvs[7], "the second tile whole");
            int[] tris = new int[indices];
            SkSpriteMeshWriter.WriteRepeatIndices(tris, 0, 10, tile, size);
            Check.Equal(10 + 4 + 3, tris[7], "tile 1's indices from its own vertices");

            SkSpriteMeshWriter.CountRepeat(out vertices, out indices, tile, Vector2.zero);
            Check.Equal(0, vertices, "a zero size has no tiles");
        }
    }
}
