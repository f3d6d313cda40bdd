using System;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    public class ColliderWriterTests
    {
        static Matrix4x4 Diagonal(float x, float y, float z)
        {
            Matrix4x4 m = Matrix4x4.identity;
            m.m00 = x;
            m.m11 = y;
            m.m22 = z;
            return m;
        }

        static Vector3 Cross(Vector3 a, Vector3 b)
        {
            return new Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
        }

        // Every triangle's normal ((b - a) x (c - a), the kit quad's front-face rule) points away
        // from the centre.
        static void CheckFacesOut(Vector3[] vertices, int[] indices, int first, int count, Vector3 centre, string what)
        {
            for (int t = first; t < first + count; t += 3)
            {
                Vector3 a = vertices[indices[t]], b = vertices[indices[t + 1]], c = vertices[indices[t + 2]];
                Vector3 normal = Cross(b - a, c - a);
                Vector3 outward = (a + b + c) / 3f - centre;
                Check.True(Vector3.Dot(normal, outward) > 0f, what + ": triangle " + (t - first) / 3 + " faces out");
            }
        }

        [Test]
        public void BoxesTakeTheTableOfTheirHandedness()
        {
            Vector3 half = new Vector3(1f, 2f, 0.5f);
            Matrix4x4 turned = Matrix4x4.TRS(new Vector3(3f, 0f, 1f), Quaternion.FromEulerDegrees(0f, 0f, 90f), Vector3.one);
            // Its diagonal is (0.25, 0.25, -0.5): a turn whose diagonal product is negative.
            Matrix4x4 slanted = Matrix4x4.TRS(Vector3.zero, Quaternion.AngleAxis(120f, new Vector3(1f, 1f, 0f)), Vector3.one);
            // x and y swapped: a mirror whose diagonal product is 0.
            Matrix4x4 swapped = Diagonal(0f, 0f, 1f);
            swapped.m01 = 1f;
            swapped.m10 = 1f;
            var cases = new[]
            {
                new { what = "identity", transform = Matrix4x4.identity, scale = Vector3.one, mirrored = false, xSign = 1f },
                new { what = "scale (-1, 1, 1)", transform = Matrix4x4.identity, scale = new Vector3(-1f, 1f, 1f), mirrored = true, xSign = -1f },
                new { what = "negative x diagonal and scale (-1, 1, 1)", transform = Diagonal(-1f, 1f, 1f), scale = new Vector3(-1f, 1f, 1f), mirrored = false, xSign = 1f },
                new { what = "negative z diagonal", transform = Diagonal(1f, 1f, -1f), scale = Vector3.one, mirrored = true, xSign = 0f },
                new { what = "a quarter turn about z", transform = turned, scale = Vector3.one, mirrored = false, xSign = 0f },
                new { what = "a 120 degree turn about (1, 1, 0)", transform = slanted, scale = Vector3.one, mirrored = false, xSign = 0f },
                new { what = "x and y swapped", transform = swapped, scale = Vector3.one, mirrored = true, xSign = 0f },
                new { what = "x and y swapped, scale (-1, 1, 1)", transform = swapped, scale = new Vector3(-1f, 1f, 1f), mirrored = false, xSign = 0f },
            };
            foreach (var c in cases)
            {
                Vector3[] vertices = new Vector3[10];
                int[] indices = new int[40];
                SkSpriteMeshWriter.WriteBoxCollider(vertices, indices, 1, 2, 1, Vector3.zero, half, c.transform, c.scale);
                int[] table = c.mirrored ? SkSpriteMeshWriter.boxIndicesMirrored : SkSpriteMeshWriter.boxIndices;
                for (int i = 0; i < 36; i++)
                    Check.Equal(1 + table[i], indices[2 + i], c.what + ": index " + i + " from its table, shifted by the base");
                if (c.xSign != 0f)
                    for (int i = 0; i < 8; i++)
                    {
                        Vector3 corner = SkSpriteMeshWriter.cubeCorners[i];
                        Check.Equal(new Vector3(c.xSign * corner.x, 2f * corner.y, 0.5f * corner.z), vertices[1 + i], c.what + ": corner " + i);
                    }
                CheckFacesOut(vertices, indices, 2, 36, c.transform.MultiplyPoint(Vector3.zero), c.what);
            }
        }

        [Test]
        public void BoxWritesDoNotCarryOver()
        {
            Vector3[] first = new Vector3[8], second = new Vector3[8];
            int[] indices = new int[36];
            Matrix4x4 m = Matrix4x4.TRS(new Vector3(0f, 1f, 0f), Quaternion.FromEulerDegrees(30f, 0f, 0f), new Vector3(2f, 2f, 2f));
            SkSpriteMeshWriter.WriteBoxCollider(first, indices, 0, 0, 0, new Vector3(1f, 2f, 3f), new Vector3(1f, 1f, 1f), m, Vector3.one);
            SkSpriteMeshWriter.WriteBoxCollider(first, indices, 0, 0, 0, new Vector3(-1f, 0f, 0.5f), new Vector3(0.5f, 0.25f, 2f), m, new Vector3(1f, 2f, 1f));
            SkSpriteMeshWriter.boxMatrix = Matrix4x4.identity;
            SkSpriteMeshWriter.WriteBoxCollider(second, indices, 0, 0, 0, new Vector3(-1f, 0f, 0.5f), new Vector3(0.5f, 0.25f, 2f), m, new Vector3(1f, 2f, 1f));
            for (int i = 0; i < 8; i++)
                Check.Equal(second[i], first[i], "corner " + i + " as from a fresh scratch matrix");
            Check.Throws<IndexOutOfRangeException>(() => SkSpriteMeshWriter.WriteBoxCollider(new Vector3[7], indices, 0, 0, 0, Vector3.zero, Vector3.one,
                                                                                         Matrix4x4.identity, Vector3.one), "seven vertices");
        }

        [Test]
        public void MeshCollidersTestOnlyTheTransform()
        {
            SkSpriteEntry entry = KitFixtures.Quad("m", 1f, 1f);
            entry.colliderKind = SkColliderKind.Mesh;
            entry.colliderPoints = new Vector3[] { new Vector3(0f, 0f, 0f), new Vector3(1f, 0f, 0f), new Vector3(0f, 1f, 0f) };
            entry.colliderTriangles = new int[] { 0, 2, 1 };
            entry.colliderTrianglesMirrored = new int[] { 0, 1, 2 };
            var cases = new[]
            {
                new { what = "scale (1, -1, 1), identity", transform = Matrix4x4.identity, scale = new Vector3(1f, -1f, 1f), list = entry.colliderTriangles },
                new { what = "transform (1, -1, 1)", transform = Diagonal(1f, -1f, 1f), scale = Vector3.one, list = entry.colliderTrianglesMirrored },
                new { what = "both negative", transform = Diagonal(1f, -1f, 1f), scale = new Vector3(1f, -1f, 1f), list = entry.colliderTrianglesMirrored },
                new { what = "a 120 degree turn about (1, 1, 0)", transform = Matrix4x4.TRS(Vector3.zero, Quaternion.AngleAxis(120f, new Vector3(1f, 1f, 0f)), Vector3.one),
                      scale = Vector3.one, list = entry.colliderTriangles },
            };
            foreach (var c in cases)
            {
                Vector3[] vertices = new Vector3[5];
                int[] indices = new int[4];
                SkSpriteMeshWriter.WriteMeshCollider(vertices, indices, 2, 1, 7, entry, c.transform, c.scale);
                for (int i = 0; i < 3; i++)
                    Check.Equal(7 + c.list[i], indices[1 + i], c.what + ": index " + i);
                Vector3 expected = c.transform.MultiplyPoint(Vector3.MultiplyComponents(entry.colliderPoints[2], c.scale));
                Check.Equal(expected, vertices[4], c.what + ": the scale goes in before the transform");
            }
            SkSpriteEntry bare = KitFixtures.Quad("b", 1f, 1f);
            Vector3[] untouched = { new Vector3(9f, 9f, 9f) };
            SkSpriteMeshWriter.WriteMeshCollider(untouched, new int[0], 0, 0, 0, bare, Matrix4x4.identity, Vector3.one);
            Check.Equal(new Vector3(9f, 9f, 9f), untouched[0], "no collider vertices write nothing");
        }
    }
}
