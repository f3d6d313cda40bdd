namespace QuarnEngine
{
    /// One input of Mesh.CombineMeshes: a mesh, which of its sub-meshes, and the matrix that
    /// carries its vertices into the combined mesh. The engine reads the fields as stored.
    public struct CombineInstance
    {
        // Read by the engine from the passed structs, never in managed code (mcs: CS0414).
#pragma warning disable 0414
        int m_MeshInstanceID;
#pragma warning restore 0414
        int m_SubMeshIndex;
        Matrix4x4 m_Transform;

        /// Stored as the mesh's instance ID (0 for none).
        public Mesh mesh
        {
            set { m_MeshInstanceID = value != null ? value.GetInstanceID() : 0; }
        }

        /// Which sub-mesh of the mesh is taken.
        public int subMeshIndex
        {
            get { return m_SubMeshIndex; }
            set { m_SubMeshIndex = value; }
        }

        /// The matrix that carries the mesh's vertices into the combined mesh's space.
        public Matrix4x4 transform
        {
            get { return m_Transform; }
            set { m_Transform = value; }
        }
    }
}
