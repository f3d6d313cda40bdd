using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    // Lookups of loaded objects beyond the scene.
    public sealed class Resources
    {
        // Every live object of the type: scene objects, objects of inactive game objects, objects
        // hidden from saving and stored assets, in instance-ID order; null (after a logged error)
        // for a type that is not an engine-object type.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfTypeAll(Type type);
    }
}
