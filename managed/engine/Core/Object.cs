using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The managed handle of an engine object. Its first two fields (right after the runtime's
    /// object header) are the engine's link, written only by native code: the instance ID (0 until
    /// bound) and the engine object's address (null until resolved and after the engine object is
    /// gone). Derived classes put their own fields after them. A handle whose engine object is gone
    /// counts as null under equality and the truth test; GetInstanceID still gives the old ID.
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

        /// True when both name the same engine object, or both are null or gone.
        public static bool operator ==(Object x, Object y)
        {
            return CompareBaseObjects(x, y);
        }

        /// The opposite of ==.
        public static bool operator !=(Object x, Object y)
        {
            return !CompareBaseObjects(x, y);
        }

        /// True exactly when the handle is alive.
        public static implicit operator bool(Object exists)
        {
            return !CompareBaseObjects(exists, null);
        }

        /// Anything that is not an engine object compares as a null reference.
        public override bool Equals(object other)
        {
            return CompareBaseObjects(this, other as Object);
        }

        /// The instance ID.
        public override int GetHashCode()
        {
            return instanceId;
        }

        /// The engine object's instance ID, unique while the object lives (kept by the handle after it is gone).
        public int GetInstanceID()
        {
            return instanceId;
        }

        /// The object's name.
        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The engine keeps the low four bits. There is no getter.
        public extern HideFlags hideFlags
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// "name (type name)", or "null" when the engine object is gone.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public override extern string ToString();

        /// Every loaded scene object of the type; null (after a logged error) for a type that is
        /// not an engine-object type.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfType(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object Internal_CloneSingle(Object data);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object INTERNAL_CALL_Internal_InstantiateSingle(Object data, ref Vector3 pos, ref Quaternion rot);

        private static Object Internal_InstantiateSingle(Object data, Vector3 pos, Quaternion rot)
        {
            return INTERNAL_CALL_Internal_InstantiateSingle(data, ref pos, ref rot);
        }

        /// A copy of the object (of its whole game object hierarchy for a game object or a
        /// component) named with "(Clone)" appended; ArgumentException for a null reference.
        public static Object Instantiate(Object original)
        {
            CheckNullArgument(original, "The object you want to instantiate is null.");
            return Internal_CloneSingle(original);
        }

        /// The same, with the copy's root placed at the pose.
        public static Object Instantiate(Object original, Vector3 position, Quaternion rotation)
        {
            CheckNullArgument(original, "The object you want to instantiate at a position is null.");
            return Internal_InstantiateSingle(original, position, rotation);
        }

        private static void CheckNullArgument(object arg, string message)
        {
            if (arg == null)
                throw new ArgumentException(message);
        }

        /// Destroys the object after t seconds; with no delay a behaviour (or every behaviour of a
        /// game object and of its direct children) stops at once and the object goes at the next
        /// pass of the delayed calls. Null and dead handles are ignored.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Destroy(Object obj, float t);

        /// Destroy with no delay.
        public static void Destroy(Object obj)
        {
            Destroy(obj, 0.0f);
        }

        /// Destroys the object now (the engine may refuse and log why). The asset flag has no
        /// effect.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyImmediate(Object obj, bool allowDestroyingAssets);

        /// DestroyImmediate of a scene object (not an asset).
        public static void DestroyImmediate(Object obj)
        {
            DestroyImmediate(obj, false);
        }

        /// Keeps the object through level loads that replace the scene.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DontDestroyOnLoad(Object target);

        /// The first of FindObjectsOfType, or null when there is none.
        public static Object FindObjectOfType(Type type)
        {
            Object[] objects = FindObjectsOfType(type);
            if (objects.Length > 0)
                return objects[0];
            return null;
        }
    }
}
