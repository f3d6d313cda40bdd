using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A component that can be switched on and off.
    public class Behaviour : Component
    {
        /// Whether the behaviour is enabled (a disabled script gets no Update calls).
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
