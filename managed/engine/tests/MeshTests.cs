// Meshes from scripts: channels, index lists, the readable guard, sub-mesh counts and combining.
namespace QuarnEngine.Tests
{
    public class MeshTests
    {
        // A unit quad named M: 4 vertices, 2 triangles.
        static Mesh Quad(string name)
        {
            Mesh mesh = new Mesh();
            mesh.name = name;
            mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0), new Vector3(1, 1, 0) };
            mesh.triangles = new int[] { 0, 2, 1, 2, 3, 1 };
            return mesh;
        }

        [Test]
        public void ChannelsRoundTripAndMissingChannelsAreEmpty()
        {
            Mesh mesh = Quad("M");
            Check.True(mesh.isReadable, "a new mesh is readable");
            Check.Equal(4, mesh.vertexCount, "vertex count");
            Check.Equal(0, mesh.colors.Length, "no colour channel: no colours");
            Check.Equal(0, mesh.normals.Length, "no normals");
            Color32 white = new Color32(255, 255, 255, 255);
            mesh.colors32 = new Color32[] { white, white, white, white };
            Check.Equal(4, mesh.colors.Length, "colours once set");
            Check.Equal(1f, mesh.colors[3].g, "white as floats");
            Vector2[] uv = { new Vector2(0, 0), new Vector2(1, 0), new Vector2(0, 1), new Vector2(1, 1) };
            mesh.uv2 = uv;
            Check.Equal(1f, mesh.uv1[3].y, "uv1 reads the second set");
            Check.Equal(0, mesh.uv.Length, "the first set stays empty");
            Check.Equal(6, mesh.triangles.Length, "triangles");
            Check.Equal(3, mesh.GetTriangles(0)[1] + 1, "sub-mesh triangles");
            mesh.RecalculateBounds();
            Check.Equal(new Vector3(0.5f, 0.5f, 0), mesh.bounds.center, "bounds centre");

            CapturedLog log = CapturedLog.Of(() => mesh.normals = new Vector3[3]);
            Check.True(log.Only("Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."), "a short channel");
        }

        [Test]
        public void IndexAndSubMeshErrorsLogAndKeepTheMesh()
        {
            Mesh mesh = Quad("M");
            CapturedLog log = CapturedLog.Of(() => mesh.triangles = new int[] { 0, 1, 2, 0, 1, 2, 3 });
            Check.True(log.Only("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."), "7 indices");
            Check.Equal(1, mesh.subMeshCount, "one sub-mesh");

            int topology = -2;
            log = CapturedLog.Of(() => topology = (int)mesh.GetTopology(-1));
            Check.True(log.Only("Failed getting topology. Submesh index is out of bounds."), "topology -1");
            Check.Equal(0, topology, "topology answer");

            log = CapturedLog.Of(() => mesh.subMeshCount = -1);
            Check.True(log.Only("subMeshCount can't be set to negative value"), "negative sub-mesh count");
            Check.Equal(1, mesh.subMeshCount, "count kept");

            string shape = null;
            log = CapturedLog.Of(() => shape = mesh.GetBlendShapeName(0));
            Check.True(log.Only("Array index (0) is out of bounds (size=0)"), "no blend shapes");
            Check.Equal("", shape, "an empty name");
            Check.Equal(-1, mesh.GetBlendShapeIndex("x"), "unknown shape");
        }

        [Test]
        public void MeshFilterHoldsTheSharedMeshAndCopiesItForMesh()
        {
            GameObject owner = new GameObject("Filtered");
            MeshFilter filter = owner.AddComponent<MeshFilter>();
            MeshRenderer renderer = owner.AddComponent<MeshRenderer>();
            Check.True(owner.GetComponent<Renderer>() == renderer, "the mesh renderer is the game object's renderer");
            Check.True(filter.sharedMesh == null, "no mesh at first");

            Mesh shared = Quad("M");
            filter.sharedMesh = shared;
            Check.True(filter.sharedMesh == shared, "the shared mesh as set");
            Mesh own = filter.mesh;
            Check.Equal("M Instance", own.name, "the copy's name");
            Check.True(own != shared, "a copy");
            Check.Equal(4, own.vertexCount, "with the shared mesh's vertices");
            Check.True(filter.mesh == own, "one copy");
            Check.True(filter.sharedMesh == own, "the filter now holds its copy");

            filter.mesh = shared;
            Check.True(filter.sharedMesh == shared, "mesh sets the reference");
            filter.sharedMesh = null;
            Check.True(filter.sharedMesh == null, "cleared");
            Check.Equal(0, filter.mesh.vertexCount, "mesh of an empty filter is a new empty mesh");

            Object.DestroyImmediate(owner);
            Check.Throws<System.NullReferenceException>(() => filter.sharedMesh = shared, "a destroyed filter");
        }

        [Test]
        public void PrimitivesCarryAFilterARendererAndTheDefaultMaterial()
        {
            string[] names = { "Sphere", "Capsule", "Cylinder", "Cube", "Plane", "Quad" };
            Material shared = null;
            for (int type = 0; type < names.Length; ++type)
            {
                GameObject primitive = GameObject.CreatePrimitive((PrimitiveType)type);
                Check.Equal(names[type], primitive.name, "primitive " + type);
                Check.True(primitive.GetComponent<MeshFilter>() != null, names[type] + " has a mesh filter");
                MeshRenderer renderer = primitive.GetComponent<MeshRenderer>();
                Check.True(renderer != null, names[type] + " has a mesh renderer");
                Material material = renderer.sharedMaterial;
                Check.Equal("Diffuse", material.shader.name, names[type] + " draws with Diffuse");
                Check.True(shared == null || material == shared, "one default material for all");
                shared = material;
                // The sphere keeps its collider's radius 0.5; the capsules stand 2 high.
                if (type <= 2)
                {
                    Collider collider = primitive.GetComponent<Collider>();
                    Check.True(collider != null, names[type] + " has a collider");
                    float halfHeight = collider.bounds.extents.y;
                    Check.True(Mathf.Abs(halfHeight - (type == 0 ? 0.5f : 1f)) < 1e-5f, names[type] + " half height " + halfHeight);
                }
                Object.DestroyImmediate(primitive);
            }
        }

        [Test]
        public void UploadedMeshesRefuseScriptAccess()
        {
            Mesh mesh = Quad("M");
            mesh.UploadMeshData(true);
            Check.False(mesh.isReadable, "no longer readable");
            CapturedLog log = CapturedLog.Of(() => mesh.vertices = new Vector3[2]);
            Check.True(log.Only("Not allowed to access vertices on mesh 'M'"), "set vertices");
            Check.Equal(4, mesh.vertexCount, "mesh unchanged");
            log = CapturedLog.Of(() => Check.Equal(0, mesh.triangles.Length, "empty triangles"));
            Check.True(log.Only("Not allowed to access triangles on mesh 'M'"), "get triangles");
        }

        [Test]
        public void CombiningAppendsVerticesAndShiftsIndices()
        {
            Mesh a = Quad("A");
            Mesh b = Quad("B");
            CombineInstance[] inputs = new CombineInstance[2];
            inputs[0].mesh = a;
            inputs[0].transform = Matrix4x4.identity;
            inputs[1].mesh = b;
            inputs[1].transform = Matrix4x4.TRS(new Vector3(10, 0, 0), Quaternion.identity, Vector3.one);
            Mesh combined = new Mesh();
            combined.name = "C";
            combined.CombineMeshes(inputs);
            Check.Equal(8, combined.vertexCount, "vertices");
            int[] indices = combined.triangles;
            Check.Equal(12, indices.Length, "indices");
            Check.Equal(2 + 4, indices[7], "the second's indices shifted by 4");
            Check.Equal(11f, combined.vertices[5].x, "moved by its matrix");

            combined.CombineMeshes(inputs, false);
            Check.Equal(2, combined.subMeshCount, "one sub-mesh per input");
            Check.Equal(4, combined.GetTriangles(1)[0], "second sub-mesh shifted");

            inputs[1].mesh = combined;
            CapturedLog log = CapturedLog.Of(() => combined.CombineMeshes(inputs));
            Check.True(log.Only("Cannot combine into a mesh that is also in the CombineInstances input: C"), "into itself");
            Check.Equal(2, combined.subMeshCount, "target unchanged");
        }
    }
}
