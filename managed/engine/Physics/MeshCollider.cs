using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A mesh collider (class ID 64): its mesh, whether it uses the mesh's convex hull and whether
    /// sphere contacts against it are smoothed.
    public class MeshCollider : Collider
    {
        /// The mesh the collider's shape is made from.
        public extern Mesh sharedMesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// Whether the collider uses the mesh's convex hull in place of its triangles.
        public extern bool convex
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// Whether sphere contacts against the mesh are smoothed across its triangles.
        public extern bool smoothSphereCollisions
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
