using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The scripts' logging front end: everything goes through one internal call into the engine
    /// log (levels 0 message, 1 warning, 2 error).
    public sealed class Debug
    {
        // The text logged for a null message by Log and the one-argument LogError.
        private const string NullMessageText = "Null";

        /// Has no effect in the player.
        public static void DrawLine(Vector3 start, Vector3 end, Color color)
        {
            INTERNAL_CALL_DrawLine(ref start, ref end, ref color, 0.0f, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DrawLine(ref Vector3 start, ref Vector3 end, ref Color color, float duration, bool depthTest);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Log(int level, string msg, Object obj);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_LogException(Exception exception, Object obj);

        /// Logs the message's text as an ordinary log entry ("Null" for a null message).
        public static void Log(object message)
        {
            Internal_Log(0, message != null ? message.ToString() : NullMessageText, null);
        }

        /// Logs the message's text as an error entry ("Null" for a null message).
        public static void LogError(object message)
        {
            Internal_Log(2, message != null ? message.ToString() : NullMessageText, null);
        }

        /// A null message raises NullReferenceException before anything is logged.
        public static void LogError(object message, Object context)
        {
            Internal_Log(2, message.ToString(), context);
        }

        /// A null message raises NullReferenceException before anything is logged.
        public static void LogWarning(object message)
        {
            Internal_Log(1, message.ToString(), null);
        }

        /// LogWarning with the context object; a null message raises NullReferenceException.
        public static void LogWarning(object message, Object context)
        {
            Internal_Log(1, message.ToString(), context);
        }

        /// Logs the exception with its stack trace as a script exception entry, with the context
        /// object (if any). A null exception raises ArgumentNullException.
        public static void LogException(Exception exception)
        {
            LogException(exception, null);
        }

        /// LogException with the context object.
        public static void LogException(Exception exception, Object context)
        {
            if (exception == null)
                throw new ArgumentNullException("exception");
            Internal_LogException(exception, context);
        }
    }
}
