using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The managed mirror of a native component: its game object, sibling components by type and
    /// script messages by method name. Made only by the engine. A component that is no longer
    /// attached answers null for gameObject; the other lookups and the messages raise
    /// QuarnException "The component is not attached to any game object!".
    public class Component : Object
    {
        public Transform transform
        {
            get { return InternalGetTransform(); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern Transform InternalGetTransform();

        public extern Rigidbody rigidbody
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern Rigidbody2D rigidbody2D
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern Camera camera
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern Light light
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern Animation animation
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern Renderer renderer
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern AudioSource audio
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern GUIText guiText
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern GUITexture guiTexture
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern Collider collider
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public GameObject gameObject
        {
            get { return InternalGetGameObject(); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern GameObject InternalGetGameObject();

        /// The first component of the type on this game object, or null; a null type raises
        /// ArgumentException "Type can not be null.".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponent(Type type);

        public T GetComponent<T>() where T : Component
        {
            return GetComponent(typeof(T)) as T;
        }

        /// The first component of the type on this game object or a descendant active in the
        /// hierarchy, depth first (GameObject.GetComponentInChildren).
        public Component GetComponentInChildren(Type t)
        {
            return gameObject.GetComponentInChildren(t);
        }

        public T GetComponentInChildren<T>() where T : Component
        {
            return (T)GetComponentInChildren(typeof(T));
        }

        public T[] GetComponentsInChildren<T>(bool includeInactive) where T : Component
        {
            return gameObject.GetComponentsInChildren<T>(includeInactive);
        }

        public T[] GetComponentsInChildren<T>() where T : Component
        {
            return GetComponentsInChildren<T>(false);
        }

        /// Every component of the type on this game object, in an array whose element type is the
        /// type (empty when none).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component[] GetComponentsWithCorrectReturnType(Type type);

        public T[] GetComponents<T>() where T : Component
        {
            return (T[])GetComponentsWithCorrectReturnType(typeof(T));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendMessage(string methodName, object value, SendMessageOptions options);

        public void SendMessage(string methodName, SendMessageOptions options)
        {
            SendMessage(methodName, null, options);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void BroadcastMessage(string methodName, object parameter, SendMessageOptions options);

        public void BroadcastMessage(string methodName, SendMessageOptions options)
        {
            BroadcastMessage(methodName, null, options);
        }
    }
}
