using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A surface of 2D colliders (class ID 62): friction and bounciness.
    public class PhysicsMaterial2D : Object
    {
        /// A new material with the default surface (friction 0.4, bounciness 0).
        public PhysicsMaterial2D()
        {
            Internal_Create(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Create(PhysicsMaterial2D mono);
    }
}
