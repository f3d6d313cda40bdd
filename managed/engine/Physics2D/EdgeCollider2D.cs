using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A 2D edge collider (class ID 68): an open chain through its points in the game object's
    /// local space. Fewer than two points are refused with a logged error.
    public class EdgeCollider2D : Collider2D
    {
        /// Reading gives a copy: change it and assign it back.
        public extern Vector2[] points
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
