using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The managed mirror of a 2D rigid body (class ID 50): the live body's place, angle (degrees)
    /// and velocities, moves over the next fixed step, forces and torques on a dynamic body, and the
    /// settings a scene file may also give it. A null or destroyed body raises
    /// NullReferenceException.
    public class Rigidbody2D : Component
    {
        /// The body's world position. Set: the body is put there at once and woken; the transform
        /// follows when the next fixed step writes the bodies back.
        public Vector2 position
        {
            get { Vector2 value; INTERNAL_get_position(out value); return value; }
            set { INTERNAL_set_position(ref value); }
        }

        /// The body's angle about z in degrees, set at once like the position.
        public extern float rotation
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// Units per second; setting wakes the body (a kinematic body keeps it, a dynamic one loses
        /// it to drag and contacts).
        public Vector2 velocity
        {
            get { Vector2 value; INTERNAL_get_velocity(out value); return value; }
            set { INTERNAL_set_velocity(ref value); }
        }

        /// Degrees per second about z.
        public extern float angularVelocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// Moves the body to the position over the next fixed step, pushing what it meets: the way
        /// to move a kinematic paddle or platform. Its own velocity is kept.
        public void MovePosition(Vector2 position)
        {
            INTERNAL_CALL_MovePosition(this, ref position);
        }

        /// Turns the body to the angle (degrees) over the next fixed step.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void MoveRotation(float angle);

        /// Moved only by its velocity and by MovePosition, not by gravity, forces or contacts;
        /// becoming kinematic stops the body.
        public extern bool isKinematic
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The rotation is locked.
        public extern bool fixedAngle
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// Kilograms, kept in [0.0001, 1000000].
        public extern float mass
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// How much of the world's gravity the body feels (0: none), kept in [-1000000, 1000000].
        public extern float gravityScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// Linear damping, kept in [0, 1000000].
        public extern float drag
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// Angular damping, kept in [0, 1000000].
        public extern float angularDrag
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// True while the body sleeps.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsSleeping();

        /// Wakes the body.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void WakeUp();

        /// Puts the body to sleep.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Sleep();

        /// Adds a world-space force at the body's centre of mass and wakes it; a body that is not dynamic ignores it.
        public void AddForce(Vector2 force)
        {
            INTERNAL_CALL_AddForce(this, ref force);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddForce(Rigidbody2D self, ref Vector2 force);

        /// Adds a torque to the body and wakes it; a body that is not dynamic ignores it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddTorque(float torque);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_position(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_position(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_velocity(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_velocity(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_MovePosition(Rigidbody2D self, ref Vector2 position);
    }
}
