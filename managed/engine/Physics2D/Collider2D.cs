using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The managed mirror of a 2D collider (class ID 53).
    public class Collider2D : Behaviour
    {
        /// The 2D rigid body whose physics body holds this collider's fixtures; null without
        /// fixtures, on the world's shared static body, or when the body belongs to no rigid body.
        /// A null or destroyed collider raises NullReferenceException.
        public extern Rigidbody2D attachedRigidbody
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The collider's material (null: the 2D settings' default); existing fixtures keep their
        /// friction and bounciness until the collider is next rebuilt.
        public extern PhysicsMaterial2D sharedMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// A trigger reports what enters it ("OnTriggerEnter2D" ...) and stops nothing; setting it
        /// rebuilds the collider's fixtures.
        public extern bool isTrigger
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
