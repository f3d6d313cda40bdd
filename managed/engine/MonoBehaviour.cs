using System.Collections;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    // The base class of every script behaviour. The engine makes and binds a behaviour's handle
    // when it instantiates the script; message methods ("Update", "Start", ...) are found on the
    // script class by name, not declared here.
    public class MonoBehaviour : Behaviour
    {
        // Binds nothing: the engine has already made the native behaviour.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern MonoBehaviour();

        public static void print(object message)
        {
            Debug.Log(message);
        }
    }
}
