using System;
using System.Reflection;

namespace QuarnEngine
{
    /// Calls a script method by name through reflection, for the engine's by-name coroutine and
    /// message paths: on an instance (InvokeMember) or on a class (InvokeStatic). The method may be
    /// public or not; exceptions of the call reach the caller.
    public class SetupCoroutine
    {
        const BindingFlags kInstanceFlags =
            BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.InvokeMethod;
        const BindingFlags kStaticFlags =
            BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.InvokeMethod;

        /// Calls the instance method of that name on the behaviour, with the one argument (none
        /// when null), and returns what it returns.
        public static object InvokeMember(object behaviour, string name, object variable)
        {
            object[] arguments = variable != null ? new object[] { variable } : null;
            return behaviour.GetType().InvokeMember(name, kInstanceFlags, null, behaviour, arguments, null, null, null);
        }

        /// Calls the static method of that name on the class, with the one argument (none when
        /// null), and returns what it returns.
        public static object InvokeStatic(Type klass, string name, object variable)
        {
            object[] arguments = variable != null ? new object[] { variable } : null;
            return klass.InvokeMember(name, kStaticFlags, null, null, arguments, null, null, null);
        }
    }
}
