using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The base of the components that draw (class ID 25): enabling, material slots and sorting.
    /// `material` and `materials` give materials of this renderer alone, copied from the shared
    /// ones on first use; the shared members read and write the slots themselves.
    public class Renderer : Component
    {
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern Material sharedMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern Material[] sharedMaterials
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern Material[] materials
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// World-space bounds of what the renderer draws.
        public extern Bounds bounds
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// Kept as a 16-bit signed number: only the low 16 bits of a value count.
        public extern int sortingOrder
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
