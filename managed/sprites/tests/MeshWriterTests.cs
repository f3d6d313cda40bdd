using System;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    public class MeshWriterTests
    {
        [Test]
        public void AnchorPointsCountFromTheTopLeft()
        {
            int[] codes = { 4, 0, 8, 9, -1 };
            Vector2[] expected = { new Vector2(3f, 2f), new Vector2(0f, 5f), new Vector2(7f, 0f), Vector2.zero, Vector2.zero };
            for (int i = 0; i < codes.Length; i++)
                Check.Equal(expected[i], SkSpriteMeshWriter.AnchorPoint(codes[i], 7f, 5f), "code " + codes[i]);
        }

        [Test]
        public void ColoursArePremultipliedOnRequest()
        {
            Color32[] colors = new Color32[3];
            SkSpriteMeshWriter.FillColors(colors, 1, 0, Color.white, false);
            Check.Equal(new Color32(0, 0, 0, 0), colors[1], "count 0 writes nothing");
            SkSpriteMeshWriter.FillColors(colors, 1, 2, new Color(1f, 0.5f, 0f, 0.5f), true);
            Check.Equal(new Color32(0, 0, 0, 0), colors[0], "before the start");
            Check.Equal(new Color32(127, 63, 0, 127), colors[1], "premultiplied (1, 0.5, 0, 0.5)");
            Check.Equal(new Color32(127, 63, 0, 127), colors[2], "every entry of the range");
        }

        [Test]
        public void PlainWritesScaleAndShiftIndices()
        {
            SkSpriteEntry quad = KitFixtures.Quad("q", 1f, 2f);
            quad.normals = new Vector3[] { Vector3.back, Vector3.back, Vector3.back, Vector3.back };
            Vector3[] positions = new Vector3[6];
            Vector2[] uvs = new Vector2[6];
            SkSpriteMeshWriter.WritePlain(positions, uvs, null, null, 2, quad, new Vector3(2f, -1f, 1f));
            Check.Equal(new Vector3(2f, -2f, 0f), positions[5], "upper right scaled by (2, -1, 1)");
            Check.Equal(new Vector2(1f, 1f), uvs[5], "uvs copied from the offset");
            int[] indices = new int[6];
            SkSpriteMeshWriter.WritePlainIndices(indices, 0, 10, quad);
            Check.Equal(13, indices[1], "indices shifted by the vertex base");
            Check.Throws<IndexOutOfRangeException>(() => SkSpriteMeshWriter.WritePlain(new Vector3[3], uvs, null, null, 0, quad, Vector3.one),
                                                   "a short array");
        }

        [Test]
        public void CropsClampToTheTrimmedImage()
        {
            // A 4 x 2 sprite trimmed out of a 6 x 2 box that had one transparent unit on each side.
            SkSpriteEntry quad = KitFixtures.Quad("q", 2f, 1f);
            quad.fullBounds = new Vector3[] { Vector3.zero, new Vector3(6f, 2f, 0f) };
            Vector3[] positions = new Vector3[4];
            Vector2[] uvs = new Vector2[4];
            Vector3 centre, extent;
            SkSpriteMeshWriter.WriteCropped(positions, uvs, 0, out centre, out extent, quad, Vector3.one, new Vector2(0.1f, 0f), new Vector2(1f, 1f), 0f, 0.5f);
            Check.Equal(new Vector3(-2f, -1f, 0f), positions[0], "the crop's left edge clamps to the trimmed edge");
            Check.Equal(new Vector3(2f, 1f, 0f), positions[3], "upper right");
            Check.Equal(new Vector3(0f, 0f, 0f), centre, "centre");
            Check.Equal(new Vector3(2f, 1f, 0.5f), extent, "extent with the caller's half depth");

            SkSpriteEntry full = KitFixtures.Quad("f", 1f, 1f);
            SkSpriteMeshWriter.WriteCropped(positions, uvs, 0, out centre, out extent, full, new Vector3(2f, 2f, 1f), Vector2.zero, Vector2.one, 0f, 0.5f);
            for (int i = 0; i < 4; i++)
            {
                Check.Equal(full.positions[i] * 2f, positions[i], "a full crop reproduces the quad " + i);
                Check.Equal(full.uvs[i], uvs[i], "and its uvs " + i);
            }
            SkSpriteMeshWriter.WriteCropped(positions, uvs, 0, out centre, out extent, full, Vector3.one, new Vector2(1f, 0f), new Vector2(0f, 1f), 0f, 0.5f);
            Check.True(extent.x < 0f, "a mirrored crop gives a negative x extent");

            SkSpriteEntry custom = KitFixtures.Quad("c", 1f, 1f);
            custom.positions = new Vector3[3];
            int v, n;
            SkSpriteMeshWriter.CountCropped(out v, out n, custom);
            Check.True(v == 0 && n == 0, "a definition that is not a quad counts nothing");
            int[] indices = { -7, -7, -7, -7, -7, -7 };
            SkSpriteMeshWriter.WriteCroppedIndices(indices, 0, 0, custom);
            Check.Equal(-7, indices[0], "and writes no indices");
            SkSpriteMeshWriter.WriteCroppedIndices(indices, 0, 4, full);
            Check.Equal("4,7,5,6,7,4", string.Join(",", Array.ConvertAll(indices, i => i.ToString())), "the kit's quad triangles");
        }

        [Test]
        public void CornerNormalsBlendBilinearly()
        {
            Vector3[] positions = { new Vector3(0f, 0f, 0f), new Vector3(2f, 2f, 0f), new Vector3(1f, 1f, 0f) };
            Vector3[] corners = { Vector3.right, Vector3.up, Vector3.up, Vector3.back };
            Vector3[] normals = new Vector3[3];
            SkSpriteMeshWriter.BlendCornerNormals(positions, Vector3.zero, new Vector3(2f, 2f, 0f), corners, null, normals, null);
            Check.Equal(Vector3.right, normals[0], "lower left");
            Check.Equal(Vector3.back, normals[1], "upper right");
            Check.Equal(new Vector3(0.25f, 0.5f, -0.25f), normals[2], "middle: not renormalised");
            Vector3[] untouched = new Vector3[3];
            SkSpriteMeshWriter.BlendCornerNormals(positions, Vector3.zero, Vector3.one, new Vector3[3], null, untouched, null);
            Check.Equal(Vector3.zero, untouched[1], "three corner normals leave the output alone");
        }
    }
}
