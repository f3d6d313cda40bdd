using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A mesh asset scripts create, fill and read back: vertex channels, index lists per sub-mesh,
    /// bounds, skinning data and blend-shape names. Every array a getter gives is a new copy: the
    /// mesh changes only when an array is assigned back.
    public sealed class Mesh : Object
    {
        /// A new, empty mesh.
        public Mesh()
        {
            Internal_Create(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Create(Mesh mono);

        /// Clears the mesh and keeps its vertex layout.
        public void Clear()
        {
            Clear(true);
        }

        /// The box around the vertices in local space; RecalculateBounds recomputes it.
        public Bounds bounds
        {
            get
            {
                Bounds value;
                INTERNAL_get_bounds(out value);
                return value;
            }
            set { INTERNAL_set_bounds(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_bounds(out Bounds value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_bounds(ref Bounds value);

        /// The second uv set under its other name.
        public Vector2[] uv1
        {
            get { return uv2; }
            set { uv2 = value; }
        }

        /// CombineMeshes with each part's matrix applied.
        public void CombineMeshes(CombineInstance[] combine, bool mergeSubMeshes)
        {
            CombineMeshes(combine, mergeSubMeshes, true);
        }

        /// CombineMeshes into one sub-mesh, each part's matrix applied.
        public void CombineMeshes(CombineInstance[] combine)
        {
            CombineMeshes(combine, true, true);
        }

        /// The vertex positions (a copy; assign to change them).
        public extern Vector3[] vertices
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The vertex normals.
        public extern Vector3[] normals
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The vertex tangents.
        public extern Vector4[] tangents
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The first texture coordinates.
        public extern Vector2[] uv
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The second texture coordinates.
        public extern Vector2[] uv2
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The vertex colours as floats.
        public extern Color[] colors
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The vertex colours as bytes.
        public extern Color32[] colors32
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The triangles of every sub-mesh, three vertex indices each; assigning makes one sub-mesh.
        public extern int[] triangles
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The bone weights of each vertex, for skinning.
        public extern BoneWeight[] boneWeights
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The bind poses of the bones, for skinning.
        public extern Matrix4x4[] bindposes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The number of sub-meshes (one per material slot).
        public extern int subMeshCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// Whether scripts can read the mesh's data.
        public extern bool isReadable
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The same as isReadable.
        public extern bool canAccess
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The number of vertices.
        public extern int vertexCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The number of blend shapes.
        public extern int blendShapeCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// Removes every vertex and index, keeping the vertex layout when asked.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Clear(bool keepVertexLayout);

        /// Recomputes the bounds from the vertices.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RecalculateBounds();

        /// Recomputes the normals from the triangles.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RecalculateNormals();

        /// Does nothing: the mesh is left as it is.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Optimize();

        /// The triangles of the sub-mesh.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int[] GetTriangles(int submesh);

        /// Sets the triangles of the sub-mesh.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetTriangles(int[] triangles, int submesh);

        /// The indices of the sub-mesh in its topology.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int[] GetIndices(int submesh);

        /// Sets the indices of the sub-mesh and how they form primitives.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetIndices(int[] indices, MeshTopology topology, int submesh);

        /// How the sub-mesh's indices form primitives.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern MeshTopology GetTopology(int submesh);

        /// Sets the sub-mesh's triangles from a strip.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetTriangleStrip(int[] triangles, int submesh);

        /// The sub-mesh's triangles as a strip.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int[] GetTriangleStrip(int submesh);

        /// Makes this mesh from the parts, in one sub-mesh or one per part, each part's matrix applied when asked.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CombineMeshes(CombineInstance[] combine, bool mergeSubMeshes, bool useMatrices);

        /// Marks the mesh as dynamic: one whose data scripts change often.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void MarkDynamic();

        /// Sends the mesh's data to the graphics device now, and drops the script-readable copy when asked.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void UploadMeshData(bool markNoLongerReadable);

        /// The name of the blend shape at the index.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string GetBlendShapeName(int index);

        /// The index of the blend shape of that name, or -1.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetBlendShapeIndex(string blendShapeName);
    }
}
