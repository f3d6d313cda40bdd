using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The base of script classes whose instances live as objects of their own, without a game
    /// object. Make them with CreateInstance: `new` works but logs a warning.
    public class ScriptableObject : Object
    {
        /// Makes the instance; call CreateInstance instead (new logs a warning).
        public ScriptableObject()
        {
            Internal_CreateScriptableObject(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateScriptableObject(ScriptableObject self);

        /// A new instance of the script class, or null when the engine knows no such script.
        public static ScriptableObject CreateInstance(Type type)
        {
            return CreateInstanceFromType(type);
        }

        /// CreateInstance of the script class T.
        public static T CreateInstance<T>() where T : ScriptableObject
        {
            return (T)CreateInstance(typeof(T));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern ScriptableObject CreateInstanceFromType(Type type);
    }
}
