using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    // A mesh collider (class ID 64): whether it uses the mesh's convex hull and whether sphere
    // contacts against it are smoothed. Its mesh property comes with the managed Mesh.
    public class MeshCollider : Collider
    {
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
