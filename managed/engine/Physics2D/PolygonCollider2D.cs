using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    // A 2D polygon collider (class ID 60): its outline, one path of points.
    public class PolygonCollider2D : Collider2D
    {
        public extern Vector2[] points
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
