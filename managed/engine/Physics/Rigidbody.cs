using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The managed mirror of a 3D rigid body (class ID 54): its velocity, forces and torques, its
    /// centre of mass, whether it is kinematic, and kinematic moves. A null or destroyed body raises NullReferenceException.
    public class Rigidbody : Component
    {
        /// The body's linear velocity in world space.
        public Vector3 velocity
        {
            get
            {
                Vector3 value = new Vector3();
                INTERNAL_get_velocity(out value);
                return value;
            }
        }

        /// The centre of mass in the body's local space; a body outside the simulation reads (0, 0, 0).
        public Vector3 centerOfMass
        {
            get { Vector3 value; INTERNAL_get_centerOfMass(out value); return value; }
            set { INTERNAL_set_centerOfMass(ref value); }
        }

        /// Whether the body is kinematic: moved only by MovePosition, MoveRotation and its transform, not by forces or contacts.
        public extern bool isKinematic
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// Applies a world-space force, as the mode says (a force, an impulse, an acceleration or a velocity change).
        public void AddForce(Vector3 force, ForceMode mode)
        {
            INTERNAL_CALL_AddForce(this, ref force, mode);
        }

        /// Applies a world-space torque, as the mode says.
        public void AddTorque(Vector3 torque, ForceMode mode)
        {
            INTERNAL_CALL_AddTorque(this, ref torque, mode);
        }

        /// Moves the body to the position: a kinematic body by the next physics step, any other at once.
        public void MovePosition(Vector3 position)
        {
            INTERNAL_CALL_MovePosition(this, ref position);
        }

        /// Turns the body to the rotation, as MovePosition moves it.
        public void MoveRotation(Quaternion rotation)
        {
            INTERNAL_CALL_MoveRotation(this, ref rotation);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_velocity(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_centerOfMass(ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_centerOfMass(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddForce(Rigidbody self, ref Vector3 force, ForceMode mode);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddTorque(Rigidbody self, ref Vector3 torque, ForceMode mode);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_MovePosition(Rigidbody self, ref Vector3 position);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_MoveRotation(Rigidbody self, ref Quaternion rotation);
    }
}
