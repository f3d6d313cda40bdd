using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A shader asset; found by name, and the source of property IDs.
    public sealed class Shader : Object
    {
        /// The shader of that name, or null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Shader Find(string name);

        /// The ID of a shader property name (-1 for null); the same name always gives the same ID.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int PropertyToID(string name);
    }
}
