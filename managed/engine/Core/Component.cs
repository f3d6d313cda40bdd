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
        /// The Transform of this component's game object.
        public Transform transform
        {
            get { return InternalGetTransform(); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern Transform InternalGetTransform();

        /// The Rigidbody on the same game object, or null.
        public extern Rigidbody rigidbody
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The Rigidbody2D on the same game object, or null.
        public extern Rigidbody2D rigidbody2D
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The Camera on the same game object, or null.
        public extern Camera camera
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The Light on the same game object, or null.
        public extern Light light
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The Animation on the same game object, or null.
        public extern Animation animation
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The Renderer on the same game object, or null.
        public extern Renderer renderer
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The AudioSource on the same game object, or null.
        public extern AudioSource audio
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The GUIText on the same game object, or null.
        public extern GUIText guiText
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The GUITexture on the same game object, or null.
        public extern GUITexture guiTexture
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The Collider on the same game object, or null.
        public extern Collider collider
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The game object this component is attached to; null once it is no longer attached.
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

        /// The first component of type T on this game object, or null.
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

        /// GetComponentInChildren(Type) for type T.
        public T GetComponentInChildren<T>() where T : Component
        {
            return (T)GetComponentInChildren(typeof(T));
        }

        /// Every component of type T on this game object and its descendants; inactive ones too when includeInactive is true.
        public T[] GetComponentsInChildren<T>(bool includeInactive) where T : Component
        {
            return gameObject.GetComponentsInChildren<T>(includeInactive);
        }

        /// Every component of type T on this game object and its descendants that are active in the hierarchy.
        public T[] GetComponentsInChildren<T>() where T : Component
        {
            return GetComponentsInChildren<T>(false);
        }

        /// Every component of the type on this game object, in an array whose element type is the
        /// type (empty when none).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component[] GetComponentsWithCorrectReturnType(Type type);

        /// Every component of type T on this game object (empty when none).
        public T[] GetComponents<T>() where T : Component
        {
            return (T[])GetComponentsWithCorrectReturnType(typeof(T));
        }

        /// GameObject.SendMessage on this component's game object.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendMessage(string methodName, object value, SendMessageOptions options);

        /// SendMessage with no value.
        public void SendMessage(string methodName, SendMessageOptions options)
        {
            SendMessage(methodName, null, options);
        }

        /// GameObject.BroadcastMessage on this component's game object.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void BroadcastMessage(string methodName, object parameter, SendMessageOptions options);

        /// BroadcastMessage with no value.
        public void BroadcastMessage(string methodName, SendMessageOptions options)
        {
            BroadcastMessage(methodName, null, options);
        }
    }
}
