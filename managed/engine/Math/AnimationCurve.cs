using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A float curve of keys joined by cubic segments. The handle owns its native curve and frees
    /// it when it is finalized.
    public sealed class AnimationCurve
    {
        // The native curve (0 for none). The engine reads it by name.
        internal IntPtr m_Ptr;

        /// A curve through the keys.
        public AnimationCurve(params Keyframe[] keys)
        {
            Init(keys);
        }

        /// A curve without keys.
        public AnimationCurve()
        {
            Init(null);
        }

        ~AnimationCurve()
        {
            Cleanup();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init(Keyframe[] keys);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();

        /// The curve's value at the time.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float Evaluate(float time);

        /// A copy of every key; setting it replaces them all.
        public Keyframe[] keys
        {
            get { return GetKeys(); }
            set { SetKeys(value); }
        }

        /// The new key's index; -1 when a key has that time.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int AddKey(float time, float value);

        /// Adds the key; its index, or -1 when a key has that time.
        public int AddKey(Keyframe key)
        {
            return AddKey_Internal(key);
        }

        private int AddKey_Internal(Keyframe key)
        {
            return INTERNAL_CALL_AddKey_Internal(this, ref key);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int INTERNAL_CALL_AddKey_Internal(AnimationCurve self, ref Keyframe key);

        /// Replaces the key at the index; the key's new index.
        public int MoveKey(int index, Keyframe key)
        {
            return INTERNAL_CALL_MoveKey(this, index, ref key);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int INTERNAL_CALL_MoveKey(AnimationCurve self, int index, ref Keyframe key);

        /// Removes the key at the index.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RemoveKey(int index);

        /// The key at the index.
        public Keyframe this[int index]
        {
            get { return GetKey_Internal(index); }
        }

        /// The number of keys.
        public extern int length
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void SetKeys(Keyframe[] keys);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Keyframe GetKey_Internal(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Keyframe[] GetKeys();

        /// Smooths the tangents of the key at the index.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SmoothTangents(int index, float weight);

        /// What the curve does before its first key.
        public extern WrapMode preWrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// What the curve does after its last key.
        public extern WrapMode postWrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// A straight line from (timeStart, valueStart) to (timeEnd, valueEnd).
        public static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd)
        {
            float tangent = (float)(((double)valueEnd - valueStart) / ((double)timeEnd - timeStart));
            Keyframe[] keys = { new Keyframe(timeStart, valueStart, 0.0f, tangent), new Keyframe(timeEnd, valueEnd, tangent, 0.0f) };
            return new AnimationCurve(keys);
        }

        /// Flat at both ends: starts and ends with zero slope.
        public static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd)
        {
            Keyframe[] keys = { new Keyframe(timeStart, valueStart, 0.0f, 0.0f), new Keyframe(timeEnd, valueEnd, 0.0f, 0.0f) };
            return new AnimationCurve(keys);
        }
    }
}
