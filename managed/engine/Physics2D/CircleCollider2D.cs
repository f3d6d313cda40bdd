using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A 2D circle collider (class ID 58): its radius (kept in [1e-4, 1e6]; not finite: 0.5) and
    /// centre in the game object's local space (not finite: the origin). Setting either rebuilds
    /// the collider.
    public class CircleCollider2D : Collider2D
    {
        /// The circle's radius in local units; setting it rebuilds the collider.
        public extern float radius
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The circle's centre in the game object's local space; setting it rebuilds the collider.
        public Vector2 center
        {
            get { Vector2 value; INTERNAL_get_center(out value); return value; }
            set { INTERNAL_set_center(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_center(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_center(ref Vector2 value);
    }
}
