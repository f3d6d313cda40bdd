using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    // The managed mirror of a 3D collider (class ID 56). Its other members come with its own API.
    public class Collider : Component
    {
        // The rigid body that holds this collider in the physics simulation; null while the
        // collider takes part in no simulation or its actor has no rigid body. A null or destroyed
        // collider raises NullReferenceException.
        public extern Rigidbody attachedRigidbody
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
