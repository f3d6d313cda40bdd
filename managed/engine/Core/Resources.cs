using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// Lookups of loaded objects beyond the scene.
    public sealed class Resources
    {
        /// Every live object of the type: scene objects, objects of inactive game objects, objects
        /// hidden from saving and stored assets, in instance-ID order; null (after a logged error)
        /// for a type that is not an engine-object type.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfTypeAll(Type type);

        /// The object stored at the path of the resource container (letter case does not count)
        /// that is of the type, or a stored game object's component of the type; null when none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object Load(string path, Type systemTypeInstance);

        /// Load(path, typeof(T)) as T.
        public static T Load<T>(string path) where T : Object
        {
            return (T)Load(path, typeof(T));
        }

        /// Deletes the engine object at once.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UnloadAsset(Object assetToUnload);
    }
}
