using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    // The managed mirror of a 2D rigid body (class ID 50): forces and torques on a dynamic body.
    // A null or destroyed body raises NullReferenceException.
    public class Rigidbody2D : Component
    {
        public void AddForce(Vector2 force)
        {
            INTERNAL_CALL_AddForce(this, ref force);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddForce(Rigidbody2D self, ref Vector2 force);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddTorque(float torque);
    }
}
