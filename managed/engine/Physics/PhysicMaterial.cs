using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The managed mirror of a physic material asset (class ID 134), which colliders take as their
    /// shared material.
    public class PhysicMaterial : Object
    {
        /// A new material with the default surface (frictions 0.4, bounciness 0).
        public PhysicMaterial()
        {
            Internal_Create(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Create(PhysicMaterial mono);
    }
}
