using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The static ray queries of the 3D physics world. Directions need not be unit length (the
    /// engine normalises them; one of length 1e-5 or less hits nothing). The shorter overloads reach
    /// every distance (+infinity) and every layer but "Ignore Raycast" (2): mask -5.
    public static class Physics
    {
        const float kDefaultDistance = float.PositiveInfinity;
        const int kDefaultRaycastLayers = -5;

        /// The gravity of the 3D physics world.
        public static Vector3 gravity
        {
            get
            {
                Vector3 value = new Vector3();
                INTERNAL_get_gravity(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_gravity(out Vector3 value);

        static bool Internal_Raycast(Vector3 origin, Vector3 direction, out RaycastHit hitInfo, float distance, int layerMask)
        {
            return INTERNAL_CALL_Internal_Raycast(ref origin, ref direction, out hitInfo, distance, layerMask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_Raycast(ref Vector3 origin, ref Vector3 direction, out RaycastHit hitInfo,
                                                          float distance, int layerMask);

        static bool Internal_RaycastTest(Vector3 origin, Vector3 direction, float distance, int layerMask)
        {
            return INTERNAL_CALL_Internal_RaycastTest(ref origin, ref direction, distance, layerMask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_RaycastTest(ref Vector3 origin, ref Vector3 direction, float distance,
                                                              int layerMask);

        /// True when the ray from origin along direction hits a collider of the layers within distance.
        public static bool Raycast(Vector3 origin, Vector3 direction, float distance, int layerMask)
        {
            return Internal_RaycastTest(origin, direction, distance, layerMask);
        }

        /// True when the ray hits a collider of the layers within distance; hitInfo is the closest hit.
        public static bool Raycast(Vector3 origin, Vector3 direction, out RaycastHit hitInfo, float distance, int layerMask)
        {
            return Internal_Raycast(origin, direction, out hitInfo, distance, layerMask);
        }

        /// True when the ray hits a collider of the layers within distance.
        public static bool Raycast(Ray ray, float distance, int layerMask)
        {
            return Raycast(ray.origin, ray.direction, distance, layerMask);
        }

        /// True when the ray hits a collider (but on "Ignore Raycast") within distance.
        public static bool Raycast(Ray ray, float distance)
        {
            return Raycast(ray, distance, kDefaultRaycastLayers);
        }

        /// True when the ray hits a collider (but on "Ignore Raycast").
        public static bool Raycast(Ray ray)
        {
            return Raycast(ray, kDefaultDistance, kDefaultRaycastLayers);
        }

        /// True when the ray hits a collider of the layers within distance; hitInfo is the closest hit.
        public static bool Raycast(Ray ray, out RaycastHit hitInfo, float distance, int layerMask)
        {
            return Raycast(ray.origin, ray.direction, out hitInfo, distance, layerMask);
        }

        /// Every hit, in the order the physics library reports them (not sorted by distance);
        /// an empty array, never null, when nothing is hit.
        public static RaycastHit[] RaycastAll(Vector3 origin, Vector3 direction, float distance, int layerMask)
        {
            return INTERNAL_CALL_RaycastAll(ref origin, ref direction, distance, layerMask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern RaycastHit[] INTERNAL_CALL_RaycastAll(ref Vector3 origin, ref Vector3 direction, float distance,
                                                            int layerMask);

        /// Every hit of the ray on colliders of the layers within distance (not sorted).
        public static RaycastHit[] RaycastAll(Ray ray, float distance, int layerMask)
        {
            return RaycastAll(ray.origin, ray.direction, distance, layerMask);
        }

        /// Every hit of the ray on colliders but on "Ignore Raycast" (not sorted).
        public static RaycastHit[] RaycastAll(Ray ray)
        {
            return RaycastAll(ray, kDefaultDistance, kDefaultRaycastLayers);
        }
    }
}
