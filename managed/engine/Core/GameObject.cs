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
        /// A new, active game object of that name with a Transform.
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

        /// The first component of the type on this game object, or null; a null type raises ArgumentException.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponent(Type type);

        /// The first component of type T on this game object, or null.
        public T GetComponent<T>() where T : Component
        {
            return GetComponent(typeof(T)) as T;
        }

        /// The first component whose class has that name, or null.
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

        /// GetComponentInChildren(Type) for type T.
        public T GetComponentInChildren<T>() where T : Component
        {
            return GetComponentInChildren(typeof(T)) as T;
        }

        /// Whether the game object is marked static.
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

        /// Every component of the type on this game object (empty when none).
        public Component[] GetComponents(Type type)
        {
            return GetComponentsInternal(type, false, false, true);
        }

        /// Every component of type T on this game object, as a T[] (empty when none).
        public T[] GetComponents<T>() where T : Component
        {
            return (T[])GetComponentsInternal(typeof(T), true, false, true);
        }

        /// Every component of the type on this game object and its descendants that are active in the hierarchy.
        public Component[] GetComponentsInChildren(Type type)
        {
            return GetComponentsInChildren(type, false);
        }

        /// Every component of the type on this game object and its descendants; inactive ones too when includeInactive is true.
        public Component[] GetComponentsInChildren(Type type, bool includeInactive)
        {
            return GetComponentsInternal(type, false, true, includeInactive);
        }

        /// GetComponentsInChildren(Type, bool) for type T, as a T[].
        public T[] GetComponentsInChildren<T>(bool includeInactive) where T : Component
        {
            return (T[])GetComponentsInternal(typeof(T), true, true, includeInactive);
        }

        /// GetComponentsInChildren(Type) for type T, as a T[].
        public T[] GetComponentsInChildren<T>() where T : Component
        {
            return GetComponentsInChildren<T>(false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Component[] GetComponentsInternal(Type type, bool useSearchTypeAsArrayReturnType, bool recursive, bool includeInactive);

        /// The game object's Transform.
        public extern Transform transform
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The attached Rigidbody, or null.
        public extern Rigidbody rigidbody
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The attached Rigidbody2D, or null.
        public extern Rigidbody2D rigidbody2D
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The attached Camera, or null.
        public extern Camera camera
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The attached Light, or null.
        public extern Light light
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The attached Animation, or null.
        public extern Animation animation
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The attached ConstantForce, or null.
        public extern ConstantForce constantForce
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The attached Renderer, or null.
        public extern Renderer renderer
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The attached AudioSource, or null.
        public extern AudioSource audio
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The attached GUIText, or null.
        public extern GUIText guiText
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The attached NetworkView, or null.
        public extern NetworkView networkView
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The attached GUIElement (a GUIText or GUITexture), or null.
        public extern GUIElement guiElement
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The attached GUITexture, or null.
        public extern GUITexture guiTexture
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The attached Collider, or null.
        public extern Collider collider
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The attached Collider2D, or null.
        public extern Collider2D collider2D
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The attached HingeJoint, or null.
        public extern HingeJoint hingeJoint
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The attached ParticleEmitter, or null.
        public extern ParticleEmitter particleEmitter
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The attached ParticleSystem, or null.
        public extern ParticleSystem particleSystem
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The layer the game object is in, 0 to 31.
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

        /// Sets the game object's own active flag; its children follow in the hierarchy.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetActive(bool value);

        /// The game object's own active flag, whatever its parents'.
        public extern bool activeSelf
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// True when the game object and all its parents are active.
        public extern bool activeInHierarchy
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// Sets the active flag of the game object and of every descendant.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetActiveRecursively(bool state);

        /// The game object's tag; setting an undefined tag raises QuarnException "Tag: &lt;name&gt; is not defined!".
        public extern string tag
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// True when the game object has the tag; an undefined tag raises QuarnException.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool CompareTag(string tag);

        /// The first active game object with the tag, or null; an undefined tag raises QuarnException.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject FindGameObjectWithTag(string tag);

        /// The same as FindGameObjectWithTag.
        public static GameObject FindWithTag(string tag)
        {
            return FindGameObjectWithTag(tag);
        }

        /// Every active game object with the tag (empty when none); an undefined tag raises QuarnException.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject[] FindGameObjectsWithTag(string tag);

        /// SendMessage to this game object, then to each ancestor, parent first.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendMessageUpwards(string methodName, object value, SendMessageOptions options);

        /// SendMessageUpwards with the value.
        public void SendMessageUpwards(string methodName, object value)
        {
            SendMessageUpwards(methodName, value, SendMessageOptions.RequireReceiver);
        }

        /// SendMessageUpwards with no value.
        public void SendMessageUpwards(string methodName)
        {
            SendMessageUpwards(methodName, null, SendMessageOptions.RequireReceiver);
        }

        /// SendMessageUpwards with no value.
        public void SendMessageUpwards(string methodName, SendMessageOptions options)
        {
            SendMessageUpwards(methodName, null, options);
        }

        /// Calls the method of that name, with the value, on every script of this game object when it is active in the hierarchy (nothing is logged when no script has it); the options change nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendMessage(string methodName, object value, SendMessageOptions options);

        /// SendMessage with the value.
        public void SendMessage(string methodName, object value)
        {
            SendMessage(methodName, value, SendMessageOptions.RequireReceiver);
        }

        /// SendMessage with no value.
        public void SendMessage(string methodName)
        {
            SendMessage(methodName, null, SendMessageOptions.RequireReceiver);
        }

        /// SendMessage with no value.
        public void SendMessage(string methodName, SendMessageOptions options)
        {
            SendMessage(methodName, null, options);
        }

        /// SendMessage to this game object, then to each descendant, depth first.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void BroadcastMessage(string methodName, object parameter, SendMessageOptions options);

        /// BroadcastMessage with the value.
        public void BroadcastMessage(string methodName, object parameter)
        {
            BroadcastMessage(methodName, parameter, SendMessageOptions.RequireReceiver);
        }

        /// BroadcastMessage with no value.
        public void BroadcastMessage(string methodName)
        {
            BroadcastMessage(methodName, null, SendMessageOptions.RequireReceiver);
        }

        /// BroadcastMessage with no value.
        public void BroadcastMessage(string methodName, SendMessageOptions options)
        {
            BroadcastMessage(methodName, null, options);
        }

        /// The new component, or null after the engine logged why it could not be added.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component AddComponent(string className);

        /// Adds a component of the type; the new component, or null after the engine logged why it could not be added.
        public Component AddComponent(Type componentType)
        {
            return Internal_AddComponentWithType(componentType);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Component Internal_AddComponentWithType(Type componentType);

        /// AddComponent(Type) for type T.
        public T AddComponent<T>() where T : Component
        {
            return AddComponent(typeof(T)) as T;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateGameObject(GameObject mono, string name);

        /// No longer supported: logs an error and does nothing (use animation.Play).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void PlayAnimation(AnimationClip animation);

        /// No longer supported: logs an error and does nothing (use animation.Stop).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopAnimation();

        /// The active game object of that name, or at a "/"-separated path of names (a leading "/" looks among the roots only); null when none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject Find(string name);
    }
}
