using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A mesh collider (class ID 64): its mesh, whether it uses the mesh's convex hull and whether
    /// sphere contacts against it are smoothed.
    public class MeshCollider : Collider
    {
        public extern Mesh sharedMesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool convex
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool smoothSphereCollisions
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
