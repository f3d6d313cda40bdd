using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// An event of a clip: the script method `functionName` called at `time` with at most one
    /// argument. The engine hands a handle to event functions that take one; that handle is bound
    /// only while the function runs (afterwards it reads nothing and a clip refuses it). A handle
    /// made by a script owns its own event.
    public sealed class AnimationEvent
    {
        // The native event (0 when unbound) and whether this handle owns it. The engine reads and
        // writes both by name.
        internal IntPtr m_Ptr;
        internal int m_Owned;

        /// Makes an event of the script's own, at time 0 with no function.
        public AnimationEvent()
        {
            Create();
        }

        ~AnimationEvent()
        {
            if (m_Owned != 0)
                Destroy();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Create();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Destroy();

        /// When the event fires, in seconds into the clip.
        public extern float time
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The name of the script method the event calls.
        public extern string functionName
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The text argument, for a method that takes a string.
        public extern string stringParameter
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The float argument, for a method that takes a float.
        public extern float floatParameter
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The int argument, for a method that takes an int.
        public extern int intParameter
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The object argument, for a method that takes an engine object.
        public extern Object objectReferenceParameter
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The SendMessageOptions value stored with the event.
        public extern int messageOptions
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
