using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// Debug drawing; the player draws no gizmos, so every call returns without effect.
    public sealed class Gizmos
    {
        /// Does nothing in the player.
        public static void DrawLine(Vector3 from, Vector3 to)
        {
            INTERNAL_CALL_DrawLine(ref from, ref to);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DrawLine(ref Vector3 from, ref Vector3 to);

        /// Does nothing in the player.
        public static void DrawWireCube(Vector3 center, Vector3 size)
        {
            INTERNAL_CALL_DrawWireCube(ref center, ref size);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DrawWireCube(ref Vector3 center, ref Vector3 size);

        /// Does nothing in the player.
        public static void DrawCube(Vector3 center, Vector3 size)
        {
            INTERNAL_CALL_DrawCube(ref center, ref size);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DrawCube(ref Vector3 center, ref Vector3 size);

        /// Ignored in the player.
        public static Color color
        {
            set { INTERNAL_set_color(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_set_color(ref Color value);

        /// Ignored in the player.
        public static Matrix4x4 matrix
        {
            set { INTERNAL_set_matrix(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_set_matrix(ref Matrix4x4 value);
    }
}
