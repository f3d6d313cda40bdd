using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    // The animator component (class ID 95). Scripts use its name hash: states, parameters and
    // tags are identified by the CRC-32 of their names.
    public sealed class Animator : Behaviour
    {
        // The CRC-32 of the name as an int; 0 for null and for the empty text.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int StringToHash(string name);
    }
}
