using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    public class AnimationPlayerTests
    {
        // A one-second clip moving localPosition.x from 0 to 1.
        static Animation Animated(string name)
        {
            AnimationClip clip = new AnimationClip();
            clip.name = "slide";
            clip.wrapMode = WrapMode.Once;
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, 1, 1));
            GameObject go = new GameObject(name);
            Animation animation = go.AddComponent<Animation>();
            animation.AddClip(clip, clip.name);
            return animation;
        }

        [Test]
        public void BackwardPlaybackRunsFromTheEndToTheStartAndNotifiesOnce()
        {
            Animation animation = Animated("back");
            int finished = 0;
            ActiveAnimation player = ActiveAnimation.Launch(animation, "slide", PlayDirection.Backward);
            player.finishedHandler = a => ++finished;
            Check.Near(1f, animation["slide"].time, 1e-6f, "starts at the end");
            Check.Near(1f, animation.transform.localPosition.x, 1e-5f, "the first pose shows at once");
            Check.False(animation.enabled, "the animation component is left to the player");
            player.Step(0f);
            Check.True(player.enabled, "a zero delta changes nothing");
            player.Step(0.5f);
            player.Step(0.25f);
            Check.Near(0.25f, animation["slide"].time, 1e-6f, "0.75 s in");
            Check.Equal(0, finished, "still running");
            player.Step(0.25f);
            Check.Equal(1, finished, "one notification");
            Check.Equal(0f, animation["slide"].time, "ends at 0");
            Check.Near(0f, animation.transform.localPosition.x, 1e-5f, "at the start pose");
            Check.False(player.enabled, "done");
            player.Step(0.1f);
            Check.Equal(1, finished, "only once per playback");
            Native.DestroyGameObject(animation);
        }

        [Test]
        public void OppositeAndDeactivationFollowTheLastDirection()
        {
            Animation animation = Animated("opposite");
            ActiveAnimation player = ActiveAnimation.Launch(animation, "slide", PlayDirection.Opposite,
                                                            ActivationRule.StayInactive, DeactivationRule.DeactivateAfterBackward);
            Check.Equal(PlayDirection.Onward, player.lastDirection, "the first Opposite plays onward");
            player.Step(1.5f);
            Check.True(animation.gameObject.activeSelf, "an onward run does not deactivate");
            player.PlayClips("slide", PlayDirection.Onward);
            Check.Equal(0f, animation["slide"].time, "a finished clip played onward restarts");
            player.Step(1.5f);
            player.PlayClips("slide", PlayDirection.Opposite);
            Check.Equal(PlayDirection.Backward, player.lastDirection, "Opposite after onward plays backward");
            player.Step(1.5f);
            Check.False(animation.gameObject.activeSelf, "deactivated after the backward run");

            Check.True(ActiveAnimation.Launch(animation, "slide", PlayDirection.Onward) == null, "an inactive object stays put");
            player = ActiveAnimation.Launch(animation, "slide", PlayDirection.Onward, ActivationRule.ActivateThenPlay,
                                            DeactivationRule.NeverDeactivate);
            Check.True(player != null && animation.gameObject.activeSelf, "or is activated and played");
            Check.True(player.IsRunning, "running");
            player.Rewind();
            Check.Equal(0f, animation["slide"].time, "rewound to the onward start");
            Native.DestroyGameObject(animation);
        }
    }
}
