// The legacy animation component from scripts: playing, cross-fading and queueing by name, the
// states and their enumeration, sampling, the settings, and the animator's name hashes, records
// and parameter calls where it has no controller.
using System;
using System.Collections.Generic;

namespace QuarnEngine.Tests
{
    public class AnimationComponentTests
    {
        // A clip moving localPosition.x of the animated object from `from` to `to` over one second.
        static AnimationClip MoveClip(string name, float from, float to, WrapMode wrapMode)
        {
            AnimationClip clip = new AnimationClip();
            clip.name = name;
            clip.wrapMode = wrapMode;
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, from, 1, to));
            return clip;
        }

        static Animation Animated(string name, params AnimationClip[] clips)
        {
            GameObject go = new GameObject(name);
            Animation animation = go.AddComponent<Animation>();
            foreach (AnimationClip clip in clips)
                animation.AddClip(clip, clip.name);
            return animation;
        }

        [Test]
        public void PlayingAnUnknownNameLogsAndStillAnswersTrue()
        {
            Animation animation = Animated("Unknown", MoveClip("a", 0, 1, WrapMode.Once));
            bool played = false;
            CapturedLog log = CapturedLog.Of(() => played = animation.Play("nope"));
            Check.True(played, "Play answers true");
            Check.True(log.Texts.Length == 1 && log.Texts[0].StartsWith(
                           "The animation state nope could not be played because it couldn't be found!\nPlease attach an animation clip with the name 'nope' or call this function only for existing animations.",
                           StringComparison.Ordinal),
                       "the not-found error: " + string.Join("|", log.Texts));
            log = CapturedLog.Of(() => Check.True(animation.PlayQueued("nope") == null, "no queued state"));
            Check.Equal(1, log.Texts.Length, "the queue logs it too");
            log = CapturedLog.Of(() => Check.True(animation["nope"] == null, "the indexer finds nothing"));
            Check.Equal(0, log.Texts.Length, "and logs nothing");
            Check.True(animation.GetClip("nope") == null, "nor a clip");
            Native.DestroyGameObject(animation);
        }

        [Test]
        public void StatesEnumerateInListOrderWithOneHandleEach()
        {
            Animation animation = Animated("Three", MoveClip("one", 0, 1, WrapMode.Once), MoveClip("two", 0, 1, WrapMode.Once),
                                           MoveClip("three", 0, 1, WrapMode.Once));
            List<string> names = new List<string>();
            foreach (AnimationState state in animation)
                names.Add(state.name);
            Check.Equal("one,two,three", string.Join(",", names.ToArray()), "three states in list order");
            Check.True(object.ReferenceEquals(animation["two"], animation["two"]), "one handle per state");
            Check.Equal("two", animation.GetClip("two").name, "the state's clip");
            Check.Equal(1.0f, animation["two"].length, "length");
            Check.Equal(3, animation.GetClipCount(), "three clips");

            System.Collections.IEnumerator steps = animation.GetEnumerator();
            QuarnException before = Check.Throws<QuarnException>(() => { object o = steps.Current; }, "Current before MoveNext");
            Check.Equal("Animation State out of bounds!", before.Message, "the message");
            while (steps.MoveNext())
            {
            }
            Check.Throws<QuarnException>(() => { object o = steps.Current; }, "Current after the end");

            // A removed clip's state goes, and its handle then equals null.
            AnimationState gone = animation["three"];
            animation.RemoveClip("three");
            Check.True(gone == null && !gone, "a gone state's handle is null");
            Check.Throws<NullReferenceException>(() => { float t = gone.time; }, "and refuses its members");
            Check.Equal(2, animation.GetClipCount(), "two clips left");
            Native.DestroyGameObject(animation);
        }

        [Test]
        public void SamplingWritesTheStateTimeIntoTheAnimatedProperty()
        {
            Animation animation = Animated("Sampled", MoveClip("move", 0, 1, WrapMode.Once));
            animation.Play("move");
            Check.True(animation.isPlaying && animation.IsPlaying("move"), "playing");
            AnimationState state = animation["move"];
            state.time = 0.25f;
            animation.Sample();
            Check.Equal(0.25f, animation.transform.localPosition.x, "x at 0.25");
            state.speed = 2;
            Check.Equal(2.0f, state.speed, "speed");
            AnimationNative.AdvanceTo(animation, 0.25f);
            Check.Equal(0.75f, state.time, "twice as fast");
            AnimationNative.AdvanceTo(animation, 1.0f);
            Check.False(animation.isPlaying, "a Once clip ends");
            Check.Equal(1.0f, animation.transform.localPosition.x, "at its last key");
            animation.Rewind();
            Check.Equal(0.0f, state.time, "rewound");
            Native.DestroyGameObject(animation);
        }

        [Test]
        public void CrossFadesSwitchOrFadeByTheirLength()
        {
            Animation animation = Animated("Faded", MoveClip("low", 0, 0, WrapMode.Loop), MoveClip("high", 1, 1, WrapMode.Loop));
            animation.Play("low");
            animation.CrossFade("high", 0.0005f);
            Check.True(animation.IsPlaying("high") && !animation.IsPlaying("low"), "a fade of at most a millisecond switches at once");

            // The default fade takes 0.3 s: half way through, the two weigh the same.
            animation.Play("low");
            animation.CrossFade("high");
            AnimationNative.AdvanceTo(animation, 0.15f);
            Check.Near(0.5f, animation.transform.localPosition.x, 1e-4f, "half way through the default fade");
            AnimationNative.AdvanceTo(animation, 0.35f);
            Check.False(animation.IsPlaying("low"), "the faded-out state stops");
            AnimationNative.AdvanceTo(animation, 0.4f);
            Check.Equal(1.0f, animation.transform.localPosition.x, "the fade done");
            Native.DestroyGameObject(animation);
        }

        [Test]
        public void QueuedClonesWaitForTheStatesBeforeThem()
        {
            Animation animation = Animated("Queued", MoveClip("loop", 0, 1, WrapMode.Loop), MoveClip("once", 0, 1, WrapMode.Once),
                                           MoveClip("next", 0, 1, WrapMode.Once));
            animation.Play("loop");
            AnimationState behindLoop = animation.PlayQueued("next");
            Check.Equal("next - Queued Clone", behindLoop.name, "the clone's name");
            for (int i = 1; i <= 150; ++i)
                AnimationNative.AdvanceTo(animation, i / 60.0f);
            Check.True(animation.IsPlaying("loop"), "the loop plays on");
            Check.False(animation.IsPlaying("next"), "behind a loop it never starts");

            animation.Play("once");
            AnimationState queued = animation.PlayQueued("next");
            for (int i = 1; i <= 61 && !animation.IsPlaying("next"); ++i)
                AnimationNative.AdvanceTo(animation, 2.5f + i / 60.0f);
            Check.True(animation.IsPlaying("next"), "behind a Once it starts at its end");
            Check.True(queued && queued.name == "next - Queued Clone", "as the queued clone");
            Check.False(animation.IsPlaying("once"), "the Once done");
            Native.DestroyGameObject(animation);
        }

        [Test]
        public void SettingsReadBackAsTheComponentKeepsThem()
        {
            Animation animation = Animated("Settings", MoveClip("a", 0, 1, WrapMode.Once));
            animation.cullingType = (AnimationCullingType)3;
            Check.Equal(AnimationCullingType.BasedOnRenderers, animation.cullingType, "culling type 3 reads 1");
            Check.True(animation.animateOnlyIfVisible, "animating only while visible");
            animation.animateOnlyIfVisible = false;
            Check.Equal(AnimationCullingType.AlwaysAnimate, animation.cullingType, "and back");
            animation.animatePhysics = true;
            Check.True(animation.animatePhysics, "animate physics");
            animation.playAutomatically = false;
            Check.False(animation.playAutomatically, "play automatically");
            animation.wrapMode = WrapMode.PingPong;
            Check.Equal(WrapMode.PingPong, animation.wrapMode, "wrap mode");
            animation.localBounds = new Bounds(Vector3.one, Vector3.one);
            Check.Equal(Vector3.zero, animation.localBounds.extents, "no bounds of its own");
            AnimationClip clip = animation.GetClip("a");
            animation.clip = clip;
            Check.True(animation.clip == clip, "the default clip");
            animation.clip = null;
            Check.True(animation.clip == null, "none");
            Native.DestroyGameObject(animation);
            Check.Throws<NullReferenceException>(() => { bool b = animation.isPlaying; }, "a destroyed component");
        }

        [Test]
        public void NameHashesAndTheRecordsThatCompareThem()
        {
            Check.Equal(-390611389, Animator.StringToHash("a"), "the CRC-32 of a");
            Check.Equal(0, Animator.StringToHash(""), "of nothing");
            Check.Equal(0, Animator.StringToHash(null), "of null");

            AnimatorStateInfo none = new AnimatorStateInfo();
            Check.True(none.IsName(null), "null is hash 0");
            object boxed = new AnimatorStateInfo();
            typeof(AnimatorStateInfo).GetField("m_FullPath", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance)
                .SetValue(boxed, Animator.StringToHash("Base.Run"));
            typeof(AnimatorStateInfo).GetField("m_Name", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance)
                .SetValue(boxed, Animator.StringToHash("Run"));
            AnimatorStateInfo run = (AnimatorStateInfo)boxed;
            Check.False(run.IsName(null), "only for hash 0");
            Check.True(run.IsName("Base.Run") && run.IsName("Run"), "by path and by name");
            Check.Equal(Animator.StringToHash("Run"), run.nameHash, "the name hash");

            Check.True(new AnimationInfo().clip == null, "no clip for instance ID 0");
        }

        // An animator without a controller has no parameters and no states: every setter leaves it
        // as it was and logs nothing, every getter gives the type's default; once destroyed, it
        // refuses them.
        [Test]
        public void AnimatorWithoutControllerHasNoParameters()
        {
            GameObject go = new GameObject("Unwired");
            Animator animator = go.AddComponent<Animator>();
            int speed = Animator.StringToHash("Speed");
            CapturedLog log = CapturedLog.Of(() =>
            {
                animator.SetFloat("Speed", 2);
                animator.SetFloat(speed, 2);
                animator.SetBool("Speed", true);
                animator.SetBool(speed, true);
                animator.SetInteger("Speed", 3);
                animator.SetInteger(speed, 3);
                animator.SetTrigger("Speed");
                animator.SetTrigger(speed);
                animator.ResetTrigger("Speed");
                animator.ResetTrigger(speed);
                animator.SetFloat((string)null, 1);
            });
            Check.Equal(0, log.Texts.Length, "the setters log nothing: " + string.Join("|", log.Texts));
            Check.Equal(0.0f, animator.GetFloat("Speed"), "float by name");
            Check.Equal(0.0f, animator.GetFloat(speed), "float by hash");
            Check.False(animator.GetBool("Speed") || animator.GetBool(speed), "bool");
            Check.Equal(0, animator.GetInteger("Speed"), "int by name");
            Check.Equal(0, animator.GetInteger(speed), "int by hash");
            Check.Equal(0.0f, animator.GetFloat((string)null), "null name");
            // Nor states: no layer plays one, none cross-fades.
            AnimatorStateInfo current = animator.GetCurrentAnimatorStateInfo(0);
            Check.Equal(0, current.nameHash, "no current state");
            Check.Equal(0.0f, current.length, "of no length");
            Check.Equal(0, animator.GetNextAnimatorStateInfo(0).nameHash, "no next state");
            Check.False(animator.IsInTransition(0) || animator.IsInTransition(-1), "no transition");
            Check.Equal(0.0f, animator.GetAnimatorTransitionInfo(0).normalizedTime, "no transition time");
            Native.DestroyGameObject(animator);
            Check.Throws<NullReferenceException>(() => animator.SetFloat("Speed", 1), "a destroyed animator's setter");
            Check.Throws<NullReferenceException>(() => animator.GetInteger(speed), "and getter");
        }
    }
}
