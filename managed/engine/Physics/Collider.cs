using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The managed mirror of a 3D collider (class ID 56): its enabled and trigger switches, its
    /// material, its world bounds and a ray cast against it alone. A null or destroyed collider
    /// raises NullReferenceException.
    public class Collider : Component
    {
        /// Whether the collider takes part in the physics.
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The rigid body that holds this collider in the physics simulation; null while the
        /// collider takes part in no simulation or its actor has no rigid body.
        public extern Rigidbody attachedRigidbody
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// Whether the collider is a trigger, which reports overlaps instead of colliding.
        public extern bool isTrigger
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The physic material of the collider's surface.
        public extern PhysicMaterial sharedMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The world box of the collider's shape; without a shape, a box of no size at the game
        /// object's position.
        public Bounds bounds
        {
            get
            {
                Bounds value = new Bounds();
                INTERNAL_get_bounds(ref value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_bounds(ref Bounds value);

        static bool Internal_Raycast(Collider collider, Ray ray, out RaycastHit hitInfo, float distance)
        {
            hitInfo = new RaycastHit();
            return INTERNAL_CALL_Internal_Raycast(collider, ref ray, ref hitInfo, distance);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_Raycast(Collider collider, ref Ray ray, ref RaycastHit hitInfo, float distance);

        /// True when the ray hits this collider within the distance (+infinity: no limit); the
        /// hit then names this collider.
        public bool Raycast(Ray ray, out RaycastHit hitInfo, float distance)
        {
            return Internal_Raycast(this, ray, out hitInfo, distance);
        }
    }
}
