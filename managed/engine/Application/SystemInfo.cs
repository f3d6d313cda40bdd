using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// Facts about the device. Bound natively by the scripting host.
    public sealed class SystemInfo
    {
        /// The shader level the graphics device recorded at start (30 on the OpenGL ES 2.0 device).
        public static extern int graphicsShaderLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
