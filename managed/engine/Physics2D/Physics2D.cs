using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The ray query of the 2D physics world: the 2D colliders a 3D ray passes through, written
    /// into the caller's array (null or empty: none written).
    public static class Physics2D
    {
        /// The number of hits written into results, at most its length.
        public static int GetRayIntersectionNonAlloc(Ray ray, RaycastHit2D[] results, float distance, int layerMask)
        {
            return INTERNAL_CALL_GetRayIntersectionNonAlloc(ref ray, results, distance, layerMask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_GetRayIntersectionNonAlloc(ref Ray ray, RaycastHit2D[] results, float distance,
                                                                    int layerMask);
    }
}
