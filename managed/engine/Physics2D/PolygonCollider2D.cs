using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A 2D polygon collider (class ID 60): its outline, one path of points.
    public class PolygonCollider2D : Collider2D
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
