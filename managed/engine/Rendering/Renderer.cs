using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The base of the components that draw (class ID 25): enabling, material slots and sorting.
    /// `material` and `materials` give materials of this renderer alone, copied from the shared
    /// ones on first use; the shared members read and write the slots themselves.
    public class Renderer : Component
    {
        /// Whether the renderer draws.
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The first material slot's own copy for this renderer (made from the shared one on first use).
        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The first material slot's material, shared with every renderer that uses it.
        public extern Material sharedMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The material slots' materials, shared with other renderers.
        public extern Material[] sharedMaterials
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// Copies of every slot's material for this renderer alone (made on first use).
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
