using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    // Counts what a tween applies and receives its finish message.
    public class RecordingTween : UITweener
    {
        public List<float> values = new List<float>();
        public int finishedApplies;
        public float lastValue = -1f;

        public void FinishAtOnceIfInstantForTest() { FinishAtOnceIfInstant(); }

        public override void ApplyValue(float value, bool finished)
        {
            values.Add(value);
            lastValue = value;
            if (finished)
                ++finishedApplies;
        }
    }

    public class TweenMessageReceiver : MonoBehaviour
    {
        public int messages;
        public void TweenDone(UITweener t) { ++messages; }
    }

    public class MotionTests
    {
        static readonly Color Blue = new Color(0f, 0f, 1f, 1f);

        static RecordingTween Recording(GameObject go, float duration)
        {
            RecordingTween t = UITweener.StartOn<RecordingTween>(go, duration);
            t.shapeCurve = null;
            t.values.Clear();
            return t;
        }

        [Test]
        public void ColourTweenWithNoDurationAppliesTheEndAtOnce()
        {
            GameObject root = new GameObject("root");
            UITestQuad w = UIFixtures.Widget<UITestQuad>(root, "w", UIFixtures.Material("ui"), 0);
            w.Color = Color.red;
            UIColorTween t = UIColorTween.StartOn(w.gameObject, 0f, Blue);
            Check.True(w.Color == Blue, "blue at once: " + w.Color);
            Check.True(t.startValue == Color.red, "from red");
            Check.False(t.enabled, "and done");

            GameObject go = new GameObject("rec");
            RecordingTween rec = Recording(go, 0f);
            rec.FinishAtOnceIfInstantForTest();
            Check.Equal(1, rec.finishedApplies, "one finished apply");
            Check.Equal(1f, rec.lastValue, "of the end");
            Check.False(rec.enabled, "disabled");
            Object.DestroyImmediate(go);
            Object.DestroyImmediate(root);
        }

        [Test]
        public void PlayOnceRunsEndWithOneFinishHandlerAndMessage()
        {
            GameObject go = new GameObject("tween");
            TweenMessageReceiver receiver = go.AddComponent<TweenMessageReceiver>();
            RecordingTween t = Recording(go, 1f);
            int handled = 0;
            t.finishedHandler = x => ++handled;
            t.notifyTarget = go;
            t.notifyMessage = "TweenDone";
            t.Step(0f, 10f);
            t.Step(0.6f, 10.6f);
            Check.Near(0.6f, t.lastValue, 1e-5f, "midway");
            t.Step(0.6f, 11.2f);
            Check.Equal(1, t.finishedApplies, "one finished apply");
            Check.Equal(1f, t.lastValue, "of 1");
            Check.Equal(1, handled, "one handler call");
            Check.Equal(1, receiver.messages, "one message");
            Check.False(t.enabled, "disabled");

            // Backward it ends at 0.
            t.Run(false);
            Check.Equal(PlayDirection.Backward, t.PlayingDirection, "backward");
            t.Step(0f, 20f);
            t.Step(1.5f, 21.5f);
            Check.Equal(2, t.finishedApplies, "finished again");
            Check.Equal(0f, t.lastValue, "at 0");
            Check.False(t.enabled, "disabled at the start");

            // A handler that reverses the run keeps it going.
            t.Run(true);
            t.finishedHandler = x => x.Run(false);
            t.Step(0f, 30f);
            t.Step(1.5f, 31.5f);
            Check.True(t.enabled, "reversed by the handler, still running");
            Object.DestroyImmediate(go);
        }

        [Test]
        public void PlayStylesWrapAndBounceAtTheEnds()
        {
            GameObject go = new GameObject("styles");
            RecordingTween t = Recording(go, 1f);
            t.playStyle = UITweener.PlayStyle.BackAndForth;
            t.Step(0f, 0f);
            t.Step(1.25f, 1.25f);
            Check.Near(0.75f, t.Progress, 1e-5f, "1.25 folds back to 0.75");
            Check.Equal(PlayDirection.Backward, t.PlayingDirection, "going backward");
            t.Step(1f, 2.25f);
            Check.Near(0.25f, t.Progress, 1e-5f, "-0.25 folds to 0.25");
            Check.Equal(PlayDirection.Onward, t.PlayingDirection, "going onward");
            Check.True(t.enabled, "back and forth never ends");

            t.playStyle = UITweener.PlayStyle.Repeat;
            t.SetProgress(0f);
            t.Step(1.25f, 3.5f);
            Check.Near(0.25f, t.Progress, 1e-5f, "repeat wraps 1.25 to 0.25");
            t.Run(false);
            t.Step(0.5f, 4f);
            Check.Near(0.75f, t.Progress, 1e-5f, "backward from 0.25 by 0.5 wraps to 0.75");
            t.Step(2f, 6f);
            Check.Near(0.75f, t.Progress, 1e-5f, "two whole runs later it is there again");
            Check.Near(0.75f, t.lastValue, 1e-5f, "and applied");
            Check.Equal(PlayDirection.Backward, t.PlayingDirection, "still going backward");
            Check.True(t.enabled, "and enabled");
            Object.DestroyImmediate(go);
        }

        [Test]
        public void EasingCurvesMeetTheirKeyPoints()
        {
            GameObject go = new GameObject("ease");
            RecordingTween t = Recording(go, 1f);
            t.easing = UITweener.EasingMode.BounceAtEnd;
            float[,] bounce = { { 0f, 0f }, { 1f, 1f }, { 0.363636f, 1f }, { 0.545454f, 0.75f }, { 0.727272f, 1f },
                                { 0.818181f, 0.9375f }, { 0.90909f, 1f }, { 0.9545454f, 0.984375f } };
            for (int i = 0; i < bounce.GetLength(0); ++i)
                Check.Near(bounce[i, 1], t.Ease(bounce[i, 0]), 1e-4f, "bounce at " + bounce[i, 0]);
            t.easing = UITweener.EasingMode.BounceAtStart;
            Check.Near(0f, t.Ease(0f), 1e-5f, "bounce at start from 0");
            t.easing = UITweener.EasingMode.AccelerateDecelerate;
            t.steeperEasing = true;
            Check.Equal(0.5f, t.Ease(0.5f), "steeper accelerate-decelerate: exactly 0.5");
            t.steeperEasing = false;
            t.easing = UITweener.EasingMode.Accelerate;
            Check.Near(1f - Mathf.Sin(1.5707964f * 0.5f), t.Ease(0.5f), 1e-6f, "accelerate");
            t.steeperEasing = true;
            t.easing = UITweener.EasingMode.Decelerate;
            float d = Mathf.Sin(1.5707964f * 0.5f);
            Check.Near(1f - (1f - d) * (1f - d), t.Ease(0.5f), 1e-6f, "steeper decelerate");
            t.easing = UITweener.EasingMode.Linear;
            t.shapeCurve = new AnimationCurve(new Keyframe(0f, 0f), new Keyframe(1f, 2f));
            Check.Near(1f, t.Ease(0.5f), 1e-4f, "the shaping curve is not clamped");
            Object.DestroyImmediate(go);
        }

        [Test]
        public void DelaysDirectionsAndDurationChanges()
        {
            GameObject go = new GameObject("delay");
            RecordingTween t = Recording(go, 1f);
            t.delaySeconds = 2f;
            t.Step(0f, 5f);
            t.Step(1f, 6f);
            t.Step(0.999f, 6.999f);
            Check.Equal(0, t.values.Count, "nothing applied during the delay");
            t.Step(0.5f, 7.5f);
            Check.Equal(1, t.values.Count, "applied after it");

            t.delaySeconds = 0f;
            t.SetProgress(0f);
            t.FlipDirection();
            Check.Equal(PlayDirection.Onward, t.PlayingDirection, "flip at 0 runs onward");
            t.SetProgress(0.5f);
            t.FlipDirection();
            Check.Equal(PlayDirection.Backward, t.PlayingDirection, "flip at 0.5 onward runs backward");
            t.durationSeconds = 2f;
            Check.Equal(-0.5f, t.StepPerSecond, "a new duration recomputes the step");
            Check.Equal(PlayDirection.Backward, t.PlayingDirection, "and keeps the run going backward");
            t.Step(0.5f, 8f);
            Check.Near(0.25f, t.Progress, 1e-5f, "half a second back at the new pace");
            t.Run(true);
            t.durationSeconds = 4f;
            Check.Equal(0.25f, t.StepPerSecond, "onward stays onward");
            t.Rewind();
            Check.Equal(0f, t.lastValue, "rewind applies the start");
            Object.DestroyImmediate(go);
        }

        [Test]
        public void TweenMembersDriveTheirTargets()
        {
            GameObject lit = new GameObject("light");
            Light light = lit.AddComponent<Light>();
            UIColorTween c = UIColorTween.StartOn(lit, 0f, new Color(0.003f, 0.003f, 0.003f, 1f));
            Check.False(light.enabled, "nearly black switches the light off");
            UIColorTween.StartOn(lit, 0f, new Color(0.004f, 0.004f, 0.004f, 1f));
            Check.True(light.enabled, "0.004 grey keeps it on");
            Check.False(c.enabled, "done");
            Object.DestroyImmediate(lit);

            GameObject root = new GameObject("root");
            UITestQuad w = UIFixtures.Widget<UITestQuad>(root, "w", UIFixtures.Material("ui"), 0);
            UIDrawPanel panel = root.GetComponent<UIDrawPanel>();
            UIAlphaTween a = UIAlphaTween.StartOn(root, 0f, 0.25f);
            Check.Equal(0.25f, panel.Alpha, "a panel's object drives the panel");
            Check.Equal(1f, w.Color.a, "not its widget");
            UIAlphaTween.StartOn(w.gameObject, 0f, 0.5f);
            Check.Equal(0.5f, w.Color.a, "a widget's alpha");
            Check.False(a.enabled, "done");

            GameObject mover = new GameObject("mover");
            UIPositionTween p = UIPositionTween.StartOn(mover, 1f, new Vector3(10f, 0f, 0f));
            p.shapeCurve = new AnimationCurve(new Keyframe(0f, 0f), new Keyframe(1f, 2f));
            p.ApplyProgress(1f, false);
            Check.Near(20f, mover.transform.localPosition.x, 1e-3f, "position overshoots with the curve");
            UIScaleTween s = UIScaleTween.StartOn(mover, 0f, new Vector3(2f, 2f, 2f));
            s.repositionTable = true;
            s.ApplyProgress(1f, true);
            Check.True(mover.transform.localScale == new Vector3(2f, 2f, 2f), "scaled");
            Check.False(s.repositionTable, "no table above: the request is dropped");
            UIRotationTween.StartOn(mover, 0f, Quaternion.FromEulerDegrees(0f, 0f, 90f));
            Check.Near(90f, mover.transform.localRotation.eulerAngles.z, 1e-2f, "rotated");
            UIFieldOfViewTween f = UIFieldOfViewTween.StartOn(mover, 0f, 30f);
            Check.Equal(0f, f.CurrentValue, "no camera: reads 0, writes nothing");

            GameObject target = new GameObject("target");
            target.transform.position = new Vector3(0f, 10f, 0f);
            mover.transform.localPosition = Vector3.zero;
            UITransformTween tt = UITransformTween.StartOn(mover, 1f, target.transform);
            tt.ApplyProgress(0.5f, false);
            Check.Near(5f, mover.transform.position.y, 1e-4f, "halfway to the target");
            mover.transform.position = new Vector3(0f, 100f, 0f);
            tt = UITransformTween.StartOn(mover, 1f, target.transform);
            tt.ApplyProgress(0.5f, false);
            Check.Near(5f, mover.transform.position.y, 1e-4f, "from the pose recorded at the first apply");

            GameObject quiet = new GameObject("quiet");
            CapturedLog log = CapturedLog.Of(() => UIVolumeTween.StartOn(quiet, 0f, 0f));
            Check.True(log.Count(UIKitNames.MissingAudioSourceError) >= 1, "a volume tween without a source says so");
            Check.False(quiet.GetComponent<UIVolumeTween>().enabled, "and disables itself");
            Object.DestroyImmediate(quiet);
            Object.DestroyImmediate(target);
            Object.DestroyImmediate(mover);
            Object.DestroyImmediate(root);
        }
    }
}
