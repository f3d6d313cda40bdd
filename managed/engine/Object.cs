using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    // The managed handle of an engine object. Its first two fields (right after the runtime's
    // object header) are the engine's link, written only by native code: the instance ID (0 until
    // bound) and the engine object's address (null until resolved and after the engine object is
    // gone). Derived classes put their own fields after them. A handle whose engine object is gone
    // counts as null under equality and the truth test; GetInstanceID still gives the old ID.
    public class Object
    {
#pragma warning disable 0649, 0169
        private int instanceId;
        private IntPtr cachedNativePointer;
#pragma warning restore 0649, 0169

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool CompareBaseObjectsInternal(Object lhs, Object rhs);

        private static bool CompareBaseObjects(Object lhs, Object rhs)
        {
            return CompareBaseObjectsInternal(lhs, rhs);
        }

        public static bool operator ==(Object x, Object y)
        {
            return CompareBaseObjects(x, y);
        }

        public static bool operator !=(Object x, Object y)
        {
            return !CompareBaseObjects(x, y);
        }

        // True exactly when the handle is alive.
        public static implicit operator bool(Object exists)
        {
            return !CompareBaseObjects(exists, null);
        }

        // Anything that is not an engine object compares as a null reference.
        public override bool Equals(object other)
        {
            return CompareBaseObjects(this, other as Object);
        }

        public override int GetHashCode()
        {
            return instanceId;
        }

        public int GetInstanceID()
        {
            return instanceId;
        }

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The engine keeps the low four bits. There is no getter.
        public extern HideFlags hideFlags
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // "name (type name)", or "null" when the engine object is gone.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public override extern string ToString();

        // Every loaded scene object of the type; null (after a logged error) for a type that is
        // not an engine-object type.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfType(Type type);

        public static Object FindObjectOfType(Type type)
        {
            Object[] objects = FindObjectsOfType(type);
            if (objects.Length > 0)
                return objects[0];
            return null;
        }
    }
}
