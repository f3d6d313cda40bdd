using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The component that holds the mesh its game object's mesh renderer draws (class ID 33).
    /// `mesh` is the filter's own copy, made from the shared mesh on first use; `sharedMesh` reads
    /// and writes the reference itself.
    public sealed class MeshFilter : Component
    {
        /// The filter's own copy of the mesh, made from the shared mesh on first use.
        public extern Mesh mesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The mesh itself, shared with every filter that uses it.
        public extern Mesh sharedMesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
