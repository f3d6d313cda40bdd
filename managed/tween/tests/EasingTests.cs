using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnTween.Tests
{
    public class EasingTests
    {
        [Test]
        public void EveryCurveButTheExponentialsRunsFromStartToEnd()
        {
            for (int member = 0; member < (int)HashTween.EaseType.Punch; ++member)
            {
                HashTween.EaseType type = (HashTween.EaseType)member;
                HashTween.EaseFunction curve = CurveOf(type);
                Check.True(curve != null, type + " has a curve");
                if (type == HashTween.EaseType.ExponentialIn || type == HashTween.EaseType.ExponentialOut ||
                    type == HashTween.EaseType.ExponentialInOut)
                    continue;
                Check.Near(2f, curve(2f, 12f, 0f), 1e-4f, type + " at 0");
                Check.Near(12f, curve(2f, 12f, 1f), 1e-4f, type + " at 1");
            }
            float c = 10f;
            Check.Near(c * Mathf.Pow(2f, -10f), HashTween.EaseExponentialIn(0f, c, 0f), 1e-7f, "exponential in misses its start");
            Check.Near(c * (1f - Mathf.Pow(2f, -10f)), HashTween.EaseExponentialOut(0f, c, 1f), 1e-5f, "exponential out misses its end");
            Check.Near(c * Mathf.Pow(2f, -11f), HashTween.EaseExponentialInOut(0f, c, 0f), 1e-7f, "exponential in-out at 0");
        }

        static HashTween.EaseFunction CurveOf(HashTween.EaseType type)
        {
            GameObject owner = new GameObject("curve");
            HashTween tween = owner.AddComponent<HashTween>();
            tween.easing = type;
            tween.SelectEasing();
            HashTween.EaseFunction curve = tween.easeFunction;
            Object.DestroyImmediate(owner);
            return curve;
        }

        [Test]
        public void NamedPointsOfTheCurves()
        {
            Check.Bits(5f, HashTween.EaseSineInOut(0f, 10f, 0.5f), "sine in-out halfway");
            Check.Near(1.464f, HashTween.EaseSineInOut(0f, 10f, 0.25f), 1e-3f, "sine in-out at a quarter");
            Check.Equal(10f, HashTween.EaseLinear(0f, 10f, 1.5f), "linear clamps");
            Check.Near(40f, HashTween.EaseQuadraticIn(0f, 10f, 2f), 1e-4f, "quadratic does not");
            float w = 0.5f - 0.54545456f;
            Check.Near(10f * (7.5625f * w * w + 0.75f), HashTween.EaseBounceOut(0f, 10f, 0.5f), 1e-5f, "bounce's second segment");
            Check.True(HashTween.EaseBackIn(0f, 10f, 0.3f) < 0f, "back in dips below its start");
            Check.Near(-0.0271f, HashTween.PunchCurve(1f, 0.5f), 1e-4f, "punch halfway");
            Check.Equal(0f, HashTween.PunchCurve(1f, 0f), "punch at rest at 0");
            Check.Equal(0f, HashTween.PunchCurve(1f, 1f), "and at 1");
            Check.Equal(370f, HashTween.AngleLerp(350f, 10f, 1f), "forward over 360");
            Check.Equal(-10f, HashTween.AngleLerp(10f, 350f, 1f), "back under 0");
            Check.Equal(15f, HashTween.AngleLerp(10f, 20f, 0.5f), "the plain way");
        }

        [Test]
        public void DefaultValues()
        {
            Check.Equal(1f, HashTween.DefaultValues.defaultDuration, "one second");
            Check.Equal(0f, HashTween.DefaultValues.defaultDelay, "no delay");
            Check.Equal((int)HashTween.EaseType.ExponentialOut, HashTween.DefaultValues.defaultEasing, "exponential out");
            Check.Equal(1, HashTween.DefaultValues.defaultSpace, "own axes");
            Check.Near(0.05f, HashTween.DefaultValues.followTime, 1e-7f, "follow time from its fraction");
            Check.Equal(999999, HashTween.DefaultValues.screenFadeDepth, "fade depth");
            Check.Equal(Color.white, HashTween.DefaultValues.gizmoColor, "white drawing");
            Check.Equal(Vector3.up, HashTween.DefaultValues.defaultUp, "up");
        }

        [Test]
        public void ApproachCoversSpeedTimesFrameTimeOfTheRest()
        {
            TweenFrames.Begin();
            HashTween.overrideDeltaTime = 0.1f;
            float once = HashTween.ApproachFloat(0f, 10f, 2f);
            Check.Near(2f, once, 1e-5f, "a fifth of the way");
            Check.Near(3.6f, HashTween.ApproachFloat(once, 10f, 2f), 1e-5f, "a fifth of the rest");
            Rect r = HashTween.ApproachRect(new Rect(0f, 0f, 10f, 20f), new Rect(10f, 10f, 20f, 40f), 2f);
            Check.True(Mathf.Abs(r.x - 2f) < 1e-5f && Mathf.Abs(r.width - 12f) < 1e-5f && Mathf.Abs(r.height - 24f) < 1e-5f, "every field alike");
            TweenFrames.End();
        }
    }
}
