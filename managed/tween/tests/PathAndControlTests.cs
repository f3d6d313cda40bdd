using System.Collections;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnTween.Tests
{
    public class PathAndControlTests
    {
        [Test]
        public void ThePathCurvePassesThroughItsPoints()
        {
            Vector3 a = new Vector3(0f, 0f, 0f), b = new Vector3(4f, 2f, 0f);
            Vector3[] padded = HashTween.PadControlPoints(new[] { a, b });
            Check.Equal(2f * a - b, padded[0], "the second point reflected through the first");
            Check.Equal(2f * b - a, padded[3], "and the other end");
            Check.Equal(new Vector3(2f, 1f, 0f), HashTween.EvaluateCurve(padded, 0.5f), "a two-point path halfway is the midpoint");
            Check.Equal(new Vector3(6f, 3f, 0f), HashTween.EvaluateCurve(padded, 1.5f), "past 1 the line goes on");
            Check.Equal(a, HashTween.EvaluateCurve(padded, -0.5f), "below 0 it clamps to the start");
            Check.Near(Vector3.Distance(a, b), HashTween.CurveLength(new[] { a, b }), 1e-4f, "its length");

            Vector3 c = new Vector3(8f, 0f, 0f);
            Vector3[] three = HashTween.PadControlPoints(new[] { a, b, c });
            Check.Equal(b, HashTween.EvaluateCurve(three, 0.5f), "the middle point at 0.5");
            Check.Equal(c, HashTween.EvaluateCurve(three, 1f), "the last point at 1");

            Vector3 d = new Vector3(0f, 4f, 0f);
            Vector3[] loop = HashTween.PadControlPoints(new[] { a, b, c, d, a });
            Check.True(loop[0] == d && loop[6] == b, "a closed path borrows its neighbours");

            Vector3[] mine = HashTween.PadControlPoints(new[] { a, b });
            HashTween.CurvePath path = new HashTween.CurvePath(mine);
            mine[1] = new Vector3(100f, 0f, 0f);
            Check.Equal(a, path.Evaluate(0f), "the curve keeps its own copy");

            Check.Throws<System.ArgumentException>(() => HashTween.PadControlPoints(new[] { a }), "one point is refused");
            Check.Throws<System.ArgumentException>(() => HashTween.EvaluateCurve(new[] { a, a, a }, 0.5f), "so is a padded single point");
        }

        [Test]
        public void APathMoveEndsOnItsLastPointAndAOnePointPathIsRefused()
        {
            TweenFrames.Begin();
            GameObject owner = new GameObject("walker");
            Vector3[] points = { new Vector3(0f, 0f, 0f), new Vector3(2f, 2f, 0f), new Vector3(4f, 0f, 0f) };
            // The default easing ends 2^-10 short of 1: the last frame still lands on the point itself.
            foreach (string easing in new[] { "linear", null })
            {
                owner.transform.position = points[0];
                Hashtable table = HashTween.Hash("path", points, "time", 0.5f);
                if (easing != null)
                    table["easetype"] = easing;
                HashTween.SnapshotTweenA(owner, table);
                for (int frame = 0; frame < 8; ++frame)
                    TweenFrames.Frame(0.1f, owner);
                string what = easing ?? "the default easing";
                Check.Bits(points[2], owner.transform.position, what + ": exactly on the last point");
                Check.Equal(0, TweenFrames.Count(owner), what + ": and done");
            }

            CapturedLog log = CapturedLog.Of(() =>
            {
                HashTween.SnapshotTweenA(owner, HashTween.Hash("path", new[] { Vector3.one }));
                TweenFrames.Frame(0.1f, owner);
            });
            Check.Equal(1, log.Texts.Length, "the one-point error");
            Check.Equal(0, TweenFrames.Count(owner), "no tween runs");
            Check.Equal(0, HashTween.registry.Count, "nothing registered");
            Check.Equal(points[2], owner.transform.position, "the object stays");
            Object.DestroyImmediate(owner);
            TweenFrames.End();
        }

        [Test]
        public void ATweenWhoseObjectIsDestroyedLeavesTheRegistry()
        {
            TweenFrames.Begin();
            int before = HashTween.registry.Count;
            GameObject owner = new GameObject("pulsing");
            GameObject other = new GameObject("sliding");
            HashTween.SnapshotTweenA(owner, HashTween.Hash("x", 1f, "time", 1f, "looptype", "pingpong"));
            HashTween.SnapshotTweenA(other, HashTween.Hash("x", 1f, "time", 1f));
            TweenFrames.Frame(0.1f, owner);
            Check.Equal(before + 2, HashTween.registry.Count, "two tweens registered");
            Object.DestroyImmediate(owner);
            Check.Equal(before + 1, HashTween.registry.Count, "the destroyed object's looping tween is gone from it");
            Check.Equal(before + 1, HashTween.CountTweens(), "the other still counts");
            HashTween.StopTweens();
            TweenFrames.Frame(0f, other);
            Object.DestroyImmediate(other);
            Check.Equal(before, HashTween.registry.Count, "and nothing is left");
            TweenFrames.End();
        }

        [Test]
        public void PausingInTheDelayKeepsTheRestOfIt()
        {
            TweenFrames.Begin();
            GameObject owner = new GameObject("paused");
            HashTween.SnapshotTweenA(owner, HashTween.Hash("x", 1f, "delay", 1f));
            TweenFrames.Frame(0.1f, owner);
            HashTween tween = owner.GetComponent<HashTween>();
            for (int frame = 0; frame < 3; ++frame)
                TweenFrames.Frame(0.1f, owner);
            HashTween.PauseTweens(owner);
            Check.Near(0.7f, tween.delaySeconds, 1e-4f, "0.3 s into a 1 s delay leaves 0.7 s");
            Check.True(tween.paused && !tween.enabled, "paused and disabled");
            HashTween.ResumeTweens(owner);
            Check.True(!tween.paused && tween.enabled, "resumed");
            Check.True(tween.resumedInDelay, "the restarted delay wait begins the tween");
            Check.False(tween.running, "not before the rest of the delay");
            HashTween.StopTweens();
            TweenFrames.Frame(0f, owner);
            Object.DestroyImmediate(owner);
            TweenFrames.End();
        }

        // Two tweens on one object, each waiting a 1 s delay, launched at launchAt; pause is called
        // framesBefore frames of 0.25 s after the launch (by default half a second: a quarter of the
        // way into the delay, which began at the first frame) and lateBy later. Each must keep
        // `left` of its delay, and begin once, beginsAfter seconds after the resume.
        sealed class PauseCase
        {
            public string what;
            public System.Action<GameObject> pause, resume;
            public float launchAt;
            public int framesBefore = 2;
            public float lateBy;
            public float left;
            public float beginsAfter;
        }

        [Test]
        public void TwoDelayedTweensPausedAndResumedBothEndOnTheirTargets()
        {
            PauseCase[] cases =
            {
                new PauseCase { what = "all, a quarter in", left = 0.75f, beginsAfter = 0.75f,
                                pause = o => HashTween.PauseTweens(), resume = o => HashTween.ResumeTweens() },
                new PauseCase { what = "all, halfway in", lateBy = 0.25f, left = 0.5f, beginsAfter = 0.5f,
                                pause = o => HashTween.PauseTweens(), resume = o => HashTween.ResumeTweens() },
                new PauseCase { what = "the moves, then all", left = 0.75f, beginsAfter = 0.75f,
                                pause = o => { HashTween.PauseTweens("move"); HashTween.PauseTweens(); }, resume = o => HashTween.ResumeTweens(o) },
                new PauseCase { what = "the object, as its delay runs out", lateBy = 0.75f, left = 0f, beginsAfter = 0f,
                                pause = o => HashTween.PauseTweens(o), resume = o => HashTween.ResumeTweens(o) },
                // Nothing of the delay was waited: all of it is left, and it is waited from the first
                // frame after the resume, as from the first frame after a launch.
                new PauseCase { what = "the object, before its first frame", launchAt = 5f, framesBefore = 0, left = 1f, beginsAfter = 1.25f,
                                pause = o => HashTween.PauseTweens(o), resume = o => HashTween.ResumeTweens(o) },
            };
            foreach (PauseCase c in cases)
            {
                TweenFrames.Begin();
                HashTween.overrideGameTime = c.launchAt;
                GameObject owner = new GameObject(c.what);
                TweenReceiver receiver = owner.AddComponent<TweenReceiver>();
                HashTween.SnapshotTweenA(owner, HashTween.Hash("x", 2f, "time", 0.5f, "delay", 1f, "oncomplete", "OnFinish", "onstart", "OnBegin"));
                HashTween.SnapshotTweenB(owner, HashTween.Hash("x", 3f, "time", 0.5f, "delay", 1f, "oncomplete", "OnFinish", "onstart", "OnBegin"));
                for (int frame = 0; frame < c.framesBefore; ++frame)
                    TweenFrames.Frame(0.25f, owner);
                // The clock moves on without a frame: the delay waits have not looked at it yet.
                HashTween.overrideGameTime += c.lateBy;
                c.pause(owner);
                foreach (HashTween tween in owner.GetComponents<HashTween>())
                    Check.Equal(c.left, tween.delaySeconds, c.what + ": " + tween.kind + " keeps the rest of its delay once");
                for (int frame = 0; frame < 20; ++frame)
                    TweenFrames.Frame(0.25f, owner);
                Check.Equal(Vector3.zero, owner.transform.position, c.what + ": nothing moves while paused");
                Check.Equal(2, TweenFrames.Count(owner), c.what + ": both wait");
                Check.Equal(0, receiver.starts, c.what + ": neither begins while paused");
                float resumedAt = HashTween.overrideGameTime;
                c.resume(owner);
                for (int frame = 0; frame < 20; ++frame)
                    TweenFrames.Frame(0.25f, owner);
                Check.Equal(2, receiver.starts, c.what + ": each begins once");
                foreach (float at in receiver.startedAt)
                    Check.Equal(c.beginsAfter, at - resumedAt, c.what + ": begins when the rest of its delay has passed");
                Check.Equal(2f, owner.transform.position.x, c.what + ": the move ends on its target");
                Check.Equal(new Vector3(3f, 1f, 1f), owner.transform.localScale, c.what + ": the scale ends on its target");
                Check.Equal(2, receiver.completes, c.what + ": both complete");
                Check.Equal(0, TweenFrames.Count(owner), c.what + ": no component is left");
                Check.Equal(0, HashTween.registry.Count, c.what + ": no registry entry is left");
                Object.DestroyImmediate(owner);
                TweenFrames.End();
            }
        }

        // A restart loop of 0.5 s runs with a 1 s delay before every run, in frames of 0.25 s:
        // unpaused it begins at 1.25 s (the first delay counts from the first frame), 2.75 s, 4.25 s
        // and so on. A pause cuts the wait it stops, never the waits of later runs, and the loop
        // begins once per run.
        [Test]
        public void APausedLoopCutsOnlyTheWaitItStopsAndBeginsOncePerRun()
        {
            object[][] cases =
            {
                // what, paused at, resumed at, the game times of the begins up to 6.75 s
                new object[] { "in a restart wait, a quarter in", 2f, 4f, "1.25,4.75,6.25" },
                new object[] { "while a run goes on", 1.5f, 3f, "1.25,4.25,5.75" },
                new object[] { "in the first wait, halfway in", 0.75f, 2f, "2.5,4,5.5" },
            };
            foreach (object[] c in cases)
            {
                TweenFrames.Begin();
                GameObject owner = new GameObject((string)c[0]);
                TweenReceiver receiver = owner.AddComponent<TweenReceiver>();
                HashTween.SnapshotTweenA(owner, HashTween.Hash("x", 1f, "time", 0.5f, "delay", 1f, "looptype", HashTween.LoopKind.Restart,
                                                              "onstart", "OnBegin"));
                for (int frame = 1; frame <= 27; ++frame)
                {
                    TweenFrames.Frame(0.25f, owner);
                    if (HashTween.overrideGameTime == (float)c[1])
                        HashTween.PauseTweens(owner);
                    if (HashTween.overrideGameTime == (float)c[2])
                        HashTween.ResumeTweens(owner);
                }
                Check.Equal((string)c[3], string.Join(",", receiver.startedAt.ConvertAll(t => t.ToString()).ToArray()), (string)c[0] + ": the begins");
                Check.Equal(1f, owner.GetComponent<HashTween>().delaySeconds, (string)c[0] + ": the delay is whole again");
                HashTween.StopTweens();
                TweenFrames.Frame(0f, owner);
                Object.DestroyImmediate(owner);
                TweenFrames.End();
            }
        }

        [Test]
        public void StoppingAndCountingByKindNameAndTarget()
        {
            TweenFrames.Begin();
            GameObject parent = new GameObject("parent"), child = new GameObject("child");
            child.transform.parent = parent.transform;
            HashTween.TweenMoveAdd(parent, HashTween.Hash("x", 1f, "name", "slide"));
            HashTween.SnapshotTweenB(parent, HashTween.Hash("x", 2f));
            HashTween.TweenMoveBy(child, HashTween.Hash("x", 1f, "name", "Slide"));
            Check.Equal(3, HashTween.CountTweens(), "three registered");
            Check.Equal(2, HashTween.CountTweens("move"), "two moves");
            Check.Equal(1, HashTween.CountTweens("MOVEADD"), "one move-add, in any case");
            Check.Equal(0, HashTween.CountTweens("moveaddmore"), "a longer text matches nothing");
            Check.Equal(3, HashTween.CountTweens(""), "an empty text matches all");
            Check.Equal(2, HashTween.CountTweens(parent), "two on the parent");
            Check.Equal(1, HashTween.CountTweens(parent, "scale"), "one of them a scale");

            HashTween.StopTweensNamed("slide");
            TweenFrames.Frame(0f, parent, child);
            Check.Equal(1, HashTween.CountTweens(parent), "the named one stopped");
            Check.Equal(1, HashTween.CountTweens(child), "the name is matched exactly");
            HashTween.StopTweens(parent, true);
            TweenFrames.Frame(0f, parent, child);
            Check.Equal(0, HashTween.CountTweens(parent) + HashTween.CountTweens(child), "the hierarchy stopped");
            Check.Equal(0, HashTween.CountTweens(), "the registry is empty");
            Object.DestroyImmediate(parent);
            TweenFrames.End();
        }

        [Test]
        public void FollowPositionApproachesWithoutOvershoot()
        {
            TweenFrames.Begin();
            GameObject owner = new GameObject("follower");
            HashTween.overrideDeltaTime = 1f / 60f;
            float last = 0f;
            bool rising = true;
            for (int frame = 0; frame < 60; ++frame)
            {
                HashTween.FollowPosition(owner, HashTween.Hash("position", new Vector3(10f, 0f, 0f)));
                float x = owner.transform.position.x;
                rising &= x >= last && x <= 10f;
                last = x;
            }
            Check.True(rising, "approaches without passing the target");
            Check.True(last > 9f, "and gets close");
            Check.Equal(0, TweenFrames.Count(owner), "no component");
            Object.DestroyImmediate(owner);
            TweenFrames.End();
        }

        [Test]
        public void FollowAlphaFindsItsKeyInAnyCaseAndLeavesTheCallersTableAlone()
        {
            TweenFrames.Begin();
            HashTween.overrideDeltaTime = 1f / 60f;
            object[][] cases = { new object[] { "alpha", 0f }, new object[] { "Alpha", 0f }, new object[] { "time", 1f } };
            foreach (object[] pairs in cases)
            {
                GameObject owner = new GameObject("lamp");
                Light lamp = owner.AddComponent<Light>();
                lamp.color = Color.white;
                Hashtable given = HashTween.Hash(pairs);
                bool keyed = ((string)pairs[0]).ToLower() == "alpha";
                CapturedLog log = null;
                System.Exception thrown = null;
                try
                {
                    log = CapturedLog.Of(() => HashTween.FollowAlpha(owner, given));
                }
                catch (System.Exception e)
                {
                    thrown = e;
                }
                string what = "the key " + pairs[0];
                Check.True(thrown == null, what + ": no throw (" + thrown + ")");
                Check.True(given.Count == 1 && given.Contains(pairs[0]), what + ": the caller's table is as given");
                Check.Equal(keyed ? 0 : 1, log.Texts.Length, what + (keyed ? ": nothing logged" : ": the missing key logged"));
                Check.Equal(keyed, lamp.color.a < 1f, what + (keyed ? ": the alpha follows" : ": nothing changes"));
                Check.True(lamp.color.r == 1f && lamp.color.g == 1f && lamp.color.b == 1f, what + ": only the alpha");
                Object.DestroyImmediate(owner);
            }
            TweenFrames.End();
        }
    }
}
