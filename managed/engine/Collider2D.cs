using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    // The managed mirror of a 2D collider (class ID 53). Its other members come with its own API.
    public class Collider2D : Behaviour
    {
        // The 2D rigid body whose physics body holds this collider's fixtures; null without
        // fixtures, on the world's shared static body, or when the body belongs to no rigid body.
        // A null or destroyed collider raises NullReferenceException.
        public extern Rigidbody2D attachedRigidbody
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
