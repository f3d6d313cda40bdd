using System.Collections;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The legacy animation component (class ID 111): plays its clips by name, fades, blends and
    /// queues them, and hands out one AnimationState per clip. Iterating it visits the states.
    public sealed class Animation : Behaviour, IEnumerable
    {
        /// The default clip, which Play() plays.
        public extern AnimationClip clip
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// Whether the default clip plays when the component starts.
        public extern bool playAutomatically
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// What the clips do past their end (once, loop, ping-pong, ...), unless a state says otherwise.
        public extern WrapMode wrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// Stops every state, rewinding it.
        public void Stop()
        {
            INTERNAL_CALL_Stop(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Stop(Animation self);

        /// Stops the state of that name, rewinding it.
        public void Stop(string name)
        {
            Internal_StopByName(name);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_StopByName(string name);

        /// Sets the time of the state of that name back to its start.
        public void Rewind(string name)
        {
            Internal_RewindByName(name);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_RewindByName(string name);

        /// Sets the time of every state back to its start.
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

        /// True while any state plays.
        public extern bool isPlaying
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// True while the state of that name plays.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsPlaying(string name);

        /// The state of that name, null when there is none.
        public AnimationState this[string name]
        {
            get { return GetState(name); }
        }

        /// Plays the default clip, stopping the other states of its layer.
        public bool Play()
        {
            return PlayDefaultWithMode(PlayMode.StopSameLayer);
        }

        /// Plays the default clip.
        public bool PlayDefault()
        {
            return PlayDefaultWithMode(PlayMode.StopSameLayer);
        }

        /// Plays the default clip, stopping the other states as the mode says.
        public bool PlayDefaultWithMode(PlayMode mode)
        {
            return PlayDefaultAnimation(mode);
        }

        /// PlayDefaultWithMode with the mode as a number.
        public bool PlayDefaultWithModeCompat(int mode)
        {
            return PlayDefaultAnimation((PlayMode)mode);
        }

        /// Always true; an unknown name logs the engine's not-found error.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool Play(string animation, PlayMode mode);

        /// Plays the state of that name, stopping the others of its layer; an unknown name logs an error.
        public bool Play(string animation)
        {
            return PlayByName(animation);
        }

        /// The same as Play(string).
        public bool PlayByName(string animation)
        {
            return Play(animation, PlayMode.StopSameLayer);
        }

        /// Play(string, PlayMode) with the mode as a number.
        public bool PlayByNameWithModeCompat(string animation, int mode)
        {
            return Play(animation, (PlayMode)mode);
        }

        /// Fades the state of that name in over fadeLength seconds while the others the mode names fade out.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CrossFade(string animation, float fadeLength, PlayMode mode);

        /// CrossFade stopping the other states of the same layer.
        public void CrossFade(string animation, float fadeLength)
        {
            CrossFade(animation, fadeLength, PlayMode.StopSameLayer);
        }

        /// CrossFade over 0.3 seconds, stopping the other states of the same layer.
        public void CrossFade(string animation)
        {
            CrossFade(animation, 0.3f, PlayMode.StopSameLayer);
        }

        /// Fades the weight of the state of that name towards targetWeight over fadeLength seconds, leaving the others as they are.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Blend(string animation, float targetWeight, float fadeLength);

        /// Blend over 0.3 seconds.
        public void Blend(string animation, float targetWeight)
        {
            Blend(animation, targetWeight, 0.3f);
        }

        /// Blend to weight 1 over 0.3 seconds.
        public void Blend(string animation)
        {
            Blend(animation, 1.0f, 0.3f);
        }

        /// The queued state (a clone of the named one), null when the name is unknown.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimationState CrossFadeQueued(string animation, float fadeLength, QueueMode queue, PlayMode mode);

        /// CrossFadeQueued stopping the other states of the same layer.
        public AnimationState CrossFadeQueued(string animation, float fadeLength, QueueMode queue)
        {
            return CrossFadeQueued(animation, fadeLength, queue, PlayMode.StopSameLayer);
        }

        /// CrossFadeQueued after the others have completed.
        public AnimationState CrossFadeQueued(string animation, float fadeLength)
        {
            return CrossFadeQueued(animation, fadeLength, QueueMode.CompleteOthers, PlayMode.StopSameLayer);
        }

        /// CrossFadeQueued over 0.3 seconds after the others have completed.
        public AnimationState CrossFadeQueued(string animation)
        {
            return CrossFadeQueued(animation, 0.3f, QueueMode.CompleteOthers, PlayMode.StopSameLayer);
        }

        /// Plays a copy of the named state when the queue mode says (after the others, or at once); the queued state, null when the name is unknown.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimationState PlayQueued(string animation, QueueMode queue, PlayMode mode);

        /// PlayQueued stopping the other states of the same layer.
        public AnimationState PlayQueued(string animation, QueueMode queue)
        {
            return PlayQueued(animation, queue, PlayMode.StopSameLayer);
        }

        /// PlayQueued after the others have completed.
        public AnimationState PlayQueued(string animation)
        {
            return PlayQueued(animation, QueueMode.CompleteOthers, PlayMode.StopSameLayer);
        }

        /// Adds the clip under newName; the full frame range is the whole clip.
        public void AddClip(AnimationClip clip, string newName)
        {
            AddClip(clip, newName, int.MinValue, int.MaxValue);
        }

        /// Adds the frames firstFrame to lastFrame of the clip under newName.
        public void AddClip(AnimationClip clip, string newName, int firstFrame, int lastFrame)
        {
            AddClip(clip, newName, firstFrame, lastFrame, false);
        }

        /// Adds the frames firstFrame to lastFrame of the clip under newName, with a last frame equal to the first when addLoopFrame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddClip(AnimationClip clip, string newName, int firstFrame, int lastFrame, bool addLoopFrame);

        /// Removes the clip and its states.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RemoveClip(AnimationClip clip);

        /// Removes the clip of that name and its state.
        public void RemoveClip(string clipName)
        {
            RemoveClip2(clipName);
        }

        /// The number of clips.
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

        /// Visits the component's states (foreach (AnimationState state in animation)).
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

        /// Whether the animation runs in the physics step (for animated rigid bodies).
        public extern bool animatePhysics
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// Whether the animation runs only while a renderer of it is visible.
        public extern bool animateOnlyIfVisible
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// When the animation runs: always, or only while visible.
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
