using System.Collections;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The base class of every script behaviour. The engine makes and binds a behaviour's handle
    /// when it instantiates the script; message methods ("Update", "Start", ...) are found on the
    /// script class by name, not declared here.
    public class MonoBehaviour : Behaviour
    {
        /// Binds nothing: the engine has already made the native behaviour.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern MonoBehaviour();

        /// Runs the coroutine at once up to its first yield. Its handle (to yield from another
        /// coroutine), or null when it could not start (the game object is inactive: logged) or
        /// already ended.
        public Coroutine StartCoroutine(IEnumerator routine)
        {
            return StartCoroutine_Auto(routine);
        }

        /// The same as StartCoroutine(IEnumerator).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Coroutine StartCoroutine_Auto(IEnumerator routine);

        /// Calls the method of that name with the value (none for null) and runs the enumerator it
        /// returns as above; a missing method is logged and gives null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Coroutine StartCoroutine(string methodName, object value);

        /// StartCoroutine of the method of that name, with no value.
        public Coroutine StartCoroutine(string methodName)
        {
            return StartCoroutine(methodName, null);
        }

        /// Stops this behaviour's coroutine made by the method of that name; none matching does
        /// nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopCoroutine(string methodName);

        /// Debug.Log of the message.
        public static void print(object message)
        {
            Debug.Log(message);
        }
    }
}
