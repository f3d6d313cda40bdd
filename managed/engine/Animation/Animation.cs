using System.Collections;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The legacy animation component (class ID 111): plays its clips by name, fades, blends and
    /// queues them, and hands out one AnimationState per clip. Iterating it visits the states.
    public sealed class Animation : Behaviour, IEnumerable
    {
        public extern AnimationClip clip
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool playAutomatically
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern WrapMode wrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public void Stop()
        {
            INTERNAL_CALL_Stop(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Stop(Animation self);

        public void Stop(string name)
        {
            Internal_StopByName(name);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_StopByName(string name);

        public void Rewind(string name)
        {
            Internal_RewindByName(name);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_RewindByName(string name);

        public void Rewind()
        {
            INTERNAL_CALL_Rewind(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Rewind(Animation self);

        /// Writes the current time of every enabled state into the animated properties now.
        public void Sample()
        {
            INTERNAL_CALL_Sample(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Sample(Animation self);

        public extern bool isPlaying
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsPlaying(string name);

        /// The state of that name, null when there is none.
        public AnimationState this[string name]
        {
            get { return GetState(name); }
        }

        public bool Play()
        {
            return PlayDefaultWithMode(PlayMode.StopSameLayer);
        }

        /// Plays the default clip.
        public bool PlayDefault()
        {
            return PlayDefaultWithMode(PlayMode.StopSameLayer);
        }

        public bool PlayDefaultWithMode(PlayMode mode)
        {
            return PlayDefaultAnimation(mode);
        }

        public bool PlayDefaultWithModeCompat(int mode)
        {
            return PlayDefaultAnimation((PlayMode)mode);
        }

        /// Always true; an unknown name logs the engine's not-found error.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool Play(string animation, PlayMode mode);

        public bool Play(string animation)
        {
            return PlayByName(animation);
        }

        public bool PlayByName(string animation)
        {
            return Play(animation, PlayMode.StopSameLayer);
        }

        public bool PlayByNameWithModeCompat(string animation, int mode)
        {
            return Play(animation, (PlayMode)mode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CrossFade(string animation, float fadeLength, PlayMode mode);

        public void CrossFade(string animation, float fadeLength)
        {
            CrossFade(animation, fadeLength, PlayMode.StopSameLayer);
        }

        public void CrossFade(string animation)
        {
            CrossFade(animation, 0.3f, PlayMode.StopSameLayer);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Blend(string animation, float targetWeight, float fadeLength);

        public void Blend(string animation, float targetWeight)
        {
            Blend(animation, targetWeight, 0.3f);
        }

        public void Blend(string animation)
        {
            Blend(animation, 1.0f, 0.3f);
        }

        /// The queued state (a clone of the named one), null when the name is unknown.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimationState CrossFadeQueued(string animation, float fadeLength, QueueMode queue, PlayMode mode);

        public AnimationState CrossFadeQueued(string animation, float fadeLength, QueueMode queue)
        {
            return CrossFadeQueued(animation, fadeLength, queue, PlayMode.StopSameLayer);
        }

        public AnimationState CrossFadeQueued(string animation, float fadeLength)
        {
            return CrossFadeQueued(animation, fadeLength, QueueMode.CompleteOthers, PlayMode.StopSameLayer);
        }

        public AnimationState CrossFadeQueued(string animation)
        {
            return CrossFadeQueued(animation, 0.3f, QueueMode.CompleteOthers, PlayMode.StopSameLayer);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimationState PlayQueued(string animation, QueueMode queue, PlayMode mode);

        public AnimationState PlayQueued(string animation, QueueMode queue)
        {
            return PlayQueued(animation, queue, PlayMode.StopSameLayer);
        }

        public AnimationState PlayQueued(string animation)
        {
            return PlayQueued(animation, QueueMode.CompleteOthers, PlayMode.StopSameLayer);
        }

        /// Adds the clip under newName; the full frame range is the whole clip.
        public void AddClip(AnimationClip clip, string newName)
        {
            AddClip(clip, newName, int.MinValue, int.MaxValue);
        }

        public void AddClip(AnimationClip clip, string newName, int firstFrame, int lastFrame)
        {
            AddClip(clip, newName, firstFrame, lastFrame, false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddClip(AnimationClip clip, string newName, int firstFrame, int lastFrame, bool addLoopFrame);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RemoveClip(AnimationClip clip);

        public void RemoveClip(string clipName)
        {
            RemoveClip2(clipName);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetClipCount();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void RemoveClip2(string clipName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern bool PlayDefaultAnimation(PlayMode mode);

        /// Plays the states of the layer in step (same normalized time).
        public void SyncLayer(int layer)
        {
            INTERNAL_CALL_SyncLayer(this, layer);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SyncLayer(Animation self, int layer);

        public IEnumerator GetEnumerator()
        {
            return new AnimationStateEnumerator(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern AnimationState GetState(string name);

        // Raises QuarnException "Animation State out of bounds!" outside the state list.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern AnimationState GetStateAtIndex(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern int GetStateCount();

        /// The clip of the named state, null when there is no such state.
        public AnimationClip GetClip(string name)
        {
            AnimationState state = GetState(name);
            if (state)
                return state.clip;
            return null;
        }

        public extern bool animatePhysics
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool animateOnlyIfVisible
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern AnimationCullingType cullingType
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The component keeps no bounds of its own: always the zero box.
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
