using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A box collider (class ID 65): its centre and size in the game object's local space.
    public class BoxCollider : Collider
    {
        /// The box's centre, in the game object's local space.
        public Vector3 center
        {
            get
            {
                Vector3 value = new Vector3();
                INTERNAL_get_center(ref value);
                return value;
            }
            set { INTERNAL_set_center(ref value); }
        }

        /// The box's size along its local axes.
        public Vector3 size
        {
            get
            {
                Vector3 value = new Vector3();
                INTERNAL_get_size(ref value);
                return value;
            }
            set { INTERNAL_set_size(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_center(ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_center(ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_size(ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_size(ref Vector3 value);
    }
}
