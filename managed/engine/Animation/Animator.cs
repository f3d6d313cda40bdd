using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The animator component (class ID 95). Scripts use its name hash: states, parameters and
    /// tags are identified by the CRC-32 of their names.
    public sealed class Animator : Behaviour
    {
        /// The CRC-32 of the name as an int; 0 for null and for the empty text.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int StringToHash(string name);

        // The controller's parameters, by name or by its name hash (StringToHash). A parameter the
        // controller does not have, one of another type, or an animator that has no controller yet:
        // the setters do nothing and the getters give 0 / false. The bool calls also reach a
        // trigger; a trigger stays set until a transition it conditions takes it (or ResetTrigger).
        /// The float parameter of that name; 0 when the controller has no float of that name.
        public float GetFloat(string name) { return GetFloatString(name); }
        /// The float parameter of that name hash; 0 when there is none.
        public float GetFloat(int id) { return GetFloatID(id); }
        /// Sets the float parameter of that name; nothing happens when there is none.
        public void SetFloat(string name, float value) { SetFloatString(name, value); }
        /// Sets the float parameter of that name hash; nothing happens when there is none.
        public void SetFloat(int id, float value) { SetFloatID(id, value); }
        /// The bool parameter (or trigger) of that name; false when there is none.
        public bool GetBool(string name) { return GetBoolString(name); }
        /// The bool parameter (or trigger) of that name hash; false when there is none.
        public bool GetBool(int id) { return GetBoolID(id); }
        /// Sets the bool parameter (or trigger) of that name; nothing happens when there is none.
        public void SetBool(string name, bool value) { SetBoolString(name, value); }
        /// Sets the bool parameter (or trigger) of that name hash; nothing happens when there is none.
        public void SetBool(int id, bool value) { SetBoolID(id, value); }
        /// The int parameter of that name; 0 when there is none.
        public int GetInteger(string name) { return GetIntegerString(name); }
        /// The int parameter of that name hash; 0 when there is none.
        public int GetInteger(int id) { return GetIntegerID(id); }
        /// Sets the int parameter of that name; nothing happens when there is none.
        public void SetInteger(string name, int value) { SetIntegerString(name, value); }
        /// Sets the int parameter of that name hash; nothing happens when there is none.
        public void SetInteger(int id, int value) { SetIntegerID(id, value); }
        /// Sets the trigger of that name; it stays set until a transition it conditions takes it (or ResetTrigger).
        public void SetTrigger(string name) { SetTriggerString(name); }
        /// Sets the trigger of that name hash; it stays set until a transition takes it.
        public void SetTrigger(int id) { SetTriggerID(id); }
        /// Clears the trigger of that name.
        public void ResetTrigger(string name) { ResetTriggerString(name); }
        /// Clears the trigger of that name hash.
        public void ResetTrigger(int id) { ResetTriggerID(id); }

        // What a layer plays. A layer the controller does not have, or an animator with no
        // controller yet: an empty record (no name, time 0) and no transition.
        /// The state the layer plays now (during a transition, the one it leaves).
        public AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex)
        {
            AnimatorStateInfo info;
            GetCurrentStateInfo(layerIndex, out info);
            return info;
        }
        /// The state the layer's transition goes to; an empty record when it is in none.
        public AnimatorStateInfo GetNextAnimatorStateInfo(int layerIndex)
        {
            AnimatorStateInfo info;
            GetNextStateInfo(layerIndex, out info);
            return info;
        }
        /// True while the layer cross-fades from one state to the next.
        public bool IsInTransition(int layerIndex) { return IsInTransitionNative(layerIndex); }
        /// The layer's transition; its normalizedTime is the share of the next state in the blend
        /// (0 to 1). An empty record when the layer is in none.
        public AnimatorTransitionInfo GetAnimatorTransitionInfo(int layerIndex)
        {
            AnimatorTransitionInfo info;
            GetTransitionInfo(layerIndex, out info);
            return info;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern float GetFloatString(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern float GetFloatID(int id);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetFloatString(string name, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetFloatID(int id, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool GetBoolString(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool GetBoolID(int id);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetBoolString(string name, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetBoolID(int id, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern int GetIntegerString(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern int GetIntegerID(int id);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetIntegerString(string name, int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetIntegerID(int id, int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetTriggerString(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetTriggerID(int id);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void ResetTriggerString(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void ResetTriggerID(int id);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void GetCurrentStateInfo(int layerIndex, out AnimatorStateInfo info);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void GetNextStateInfo(int layerIndex, out AnimatorStateInfo info);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool IsInTransitionNative(int layerIndex);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void GetTransitionInfo(int layerIndex, out AnimatorTransitionInfo info);
    }
}
