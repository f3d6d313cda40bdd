using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A 2D box collider (class ID 61): its size (each side at least 1e-4; not finite: 1 x 1) and
    /// centre in the game object's local space (not finite: the origin). Setting either rebuilds
    /// the collider.
    public class BoxCollider2D : Collider2D
    {
        /// The box's width and height in local units; setting it rebuilds the collider.
        public Vector2 size
        {
            get { Vector2 value; INTERNAL_get_size(out value); return value; }
            set { INTERNAL_set_size(ref value); }
        }

        /// The box's centre in the game object's local space; setting it rebuilds the collider.
        public Vector2 center
        {
            get { Vector2 value; INTERNAL_get_center(out value); return value; }
            set { INTERNAL_set_center(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_size(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_size(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_center(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_center(ref Vector2 value);
    }
}
