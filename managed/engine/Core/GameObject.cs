using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The managed mirror of a game object: creation, component lookup and adding, activation,
    /// layer and tag, finding by name and tag, and script messages by method name. A handle made by
    /// a constructor is bound to its new engine object at once; every other handle comes from the
    /// engine. Instance members of a handle whose engine object is gone raise
    /// NullReferenceException.
    public sealed class GameObject : Object
    {
        public GameObject(string name)
        {
            Internal_CreateGameObject(this, name);
        }

        /// Named "New Game Object".
        public GameObject()
        {
            Internal_CreateGameObject(this, null);
        }

        /// Adds the components in array order; one that cannot be added is skipped (the engine logs
        /// why).
        public GameObject(string name, params Type[] components)
        {
            Internal_CreateGameObject(this, name);
            foreach (Type t in components)
                AddComponent(t);
        }

        /// Samples the clip at the time onto this game object's hierarchy; a null or destroyed clip
        /// raises NullReferenceException.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SampleAnimation(AnimationClip clip, float time);

        /// A new game object of a built-in primitive, named after it; null for any other value.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject CreatePrimitive(PrimitiveType type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponent(Type type);

        public T GetComponent<T>() where T : Component
        {
            return GetComponent(typeof(T)) as T;
        }

        public Component GetComponent(string type)
        {
            return GetComponentByName(type);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Component GetComponentByName(string type);

        /// Depth first, pre-order: this object when it is active in the hierarchy, then each child's
        /// subtree in child order; the first match, or null. An inactive object is not searched,
        /// but its children are visited (and, being inactive too, match nothing).
        public Component GetComponentInChildren(Type type)
        {
            if (activeInHierarchy)
            {
                Component found = GetComponent(type);
                if (found != null)
                    return found;
            }
            Transform t = transform;
            if (t != null)
            {
                foreach (Transform child in t)
                {
                    Component found = child.gameObject.GetComponentInChildren(type);
                    if (found != null)
                        return found;
                }
            }
            return null;
        }

        public T GetComponentInChildren<T>() where T : Component
        {
            return GetComponentInChildren(typeof(T)) as T;
        }

        public extern bool isStatic
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        internal extern bool isStaticBatchable
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public Component[] GetComponents(Type type)
        {
            return GetComponentsInternal(type, false, false, true);
        }

        public T[] GetComponents<T>() where T : Component
        {
            return (T[])GetComponentsInternal(typeof(T), true, false, true);
        }

        public Component[] GetComponentsInChildren(Type type)
        {
            return GetComponentsInChildren(type, false);
        }

        public Component[] GetComponentsInChildren(Type type, bool includeInactive)
        {
            return GetComponentsInternal(type, false, true, includeInactive);
        }

        public T[] GetComponentsInChildren<T>(bool includeInactive) where T : Component
        {
            return (T[])GetComponentsInternal(typeof(T), true, true, includeInactive);
        }

        public T[] GetComponentsInChildren<T>() where T : Component
        {
            return GetComponentsInChildren<T>(false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Component[] GetComponentsInternal(Type type, bool useSearchTypeAsArrayReturnType, bool recursive, bool includeInactive);

        public extern Transform transform
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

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

        public extern ConstantForce constantForce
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

        public extern NetworkView networkView
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern GUIElement guiElement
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

        public extern Collider2D collider2D
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern HingeJoint hingeJoint
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern ParticleEmitter particleEmitter
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern ParticleSystem particleSystem
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int layer
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// Active in the hierarchy (not the own flag).
        public extern bool active
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetActive(bool value);

        public extern bool activeSelf
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern bool activeInHierarchy
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetActiveRecursively(bool state);

        public extern string tag
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool CompareTag(string tag);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject FindGameObjectWithTag(string tag);

        public static GameObject FindWithTag(string tag)
        {
            return FindGameObjectWithTag(tag);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject[] FindGameObjectsWithTag(string tag);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendMessageUpwards(string methodName, object value, SendMessageOptions options);

        public void SendMessageUpwards(string methodName, object value)
        {
            SendMessageUpwards(methodName, value, SendMessageOptions.RequireReceiver);
        }

        public void SendMessageUpwards(string methodName)
        {
            SendMessageUpwards(methodName, null, SendMessageOptions.RequireReceiver);
        }

        public void SendMessageUpwards(string methodName, SendMessageOptions options)
        {
            SendMessageUpwards(methodName, null, options);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendMessage(string methodName, object value, SendMessageOptions options);

        public void SendMessage(string methodName, object value)
        {
            SendMessage(methodName, value, SendMessageOptions.RequireReceiver);
        }

        public void SendMessage(string methodName)
        {
            SendMessage(methodName, null, SendMessageOptions.RequireReceiver);
        }

        public void SendMessage(string methodName, SendMessageOptions options)
        {
            SendMessage(methodName, null, options);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void BroadcastMessage(string methodName, object parameter, SendMessageOptions options);

        public void BroadcastMessage(string methodName, object parameter)
        {
            BroadcastMessage(methodName, parameter, SendMessageOptions.RequireReceiver);
        }

        public void BroadcastMessage(string methodName)
        {
            BroadcastMessage(methodName, null, SendMessageOptions.RequireReceiver);
        }

        public void BroadcastMessage(string methodName, SendMessageOptions options)
        {
            BroadcastMessage(methodName, null, options);
        }

        /// The new component, or null after the engine logged why it could not be added.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component AddComponent(string className);

        public Component AddComponent(Type componentType)
        {
            return Internal_AddComponentWithType(componentType);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Component Internal_AddComponentWithType(Type componentType);

        public T AddComponent<T>() where T : Component
        {
            return AddComponent(typeof(T)) as T;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateGameObject(GameObject mono, string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void PlayAnimation(AnimationClip animation);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopAnimation();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject Find(string name);
    }
}
