using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// An animation clip (class ID 74): a data asset, or one made at run time by scripts.
    public class AnimationClip : Object
    {
        /// Makes an empty clip for scripts to fill with curves and events.
        public AnimationClip()
        {
            Internal_CreateAnimationClip(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateAnimationClip(AnimationClip self);

        /// The stop time of the clip's range.
        public extern float length
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The start time of the clip's range, in seconds.
        public extern float startTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The stop time of the clip's range, in seconds (as length).
        public extern float stopTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The rate the clip's keys were sampled at, in frames per second.
        public extern float frameRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// Sets (or, with a null curve, removes) the curve animating the property of the type's
        /// component at the relative path.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetCurve(string relativePath, Type type, string propertyName, AnimationCurve curve);

        /// Flips rotation keys where needed so that each rotation curve takes the short way between
        /// neighbouring keys.
        public void EnsureQuaternionContinuity()
        {
            INTERNAL_CALL_EnsureQuaternionContinuity(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_EnsureQuaternionContinuity(AnimationClip self);

        /// Removes every curve of the clip.
        public void ClearCurves()
        {
            INTERNAL_CALL_ClearCurves(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_ClearCurves(AnimationClip self);

        /// What the clip does past its end when a state does not say otherwise.
        public extern WrapMode wrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// Adds an event to the clip; null raises NullReferenceException.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddEvent(AnimationEvent evt);

        /// The bounds of what the clip animates, in the animated object's local space.
        public Bounds localBounds
        {
            get
            {
                Bounds value = new Bounds();
                INTERNAL_get_localBounds(out value);
                return value;
            }
            set { INTERNAL_set_localBounds(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_localBounds(out Bounds value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_localBounds(ref Bounds value);
    }
}
