using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The managed mirror of a character controller (class ID 143): an upright capsule moved by
    /// collide-and-slide. A null or destroyed controller raises NullReferenceException.
    public class CharacterController : Collider
    {
        /// Moves the capsule by the motion, sliding along what it touches, climbing steps and
        /// stopping at slopes too steep; what it touched on the way. The game object hears
        /// "OnControllerColliderHit" of every shape touched.
        public CollisionFlags Move(Vector3 motion)
        {
            return INTERNAL_CALL_Move(this, ref motion);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern CollisionFlags INTERNAL_CALL_Move(CharacterController self, ref Vector3 motion);
    }
}
