using System.Collections;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnTween.Tests
{
    public class TweenLifeTests
    {
        [Test]
        public void TablesAreBuiltAndNormalised()
        {
            Hashtable odd = null;
            CapturedLog log = CapturedLog.Of(() => odd = HashTween.Hash("a", 1, "b"));
            Check.True(odd == null, "an odd count gives no table");
            Check.Equal(1, log.Texts.Length, "and logs one error");
            Check.Equal(0, HashTween.Hash().Count, "no elements, an empty table");

            Hashtable given = HashTween.Hash("Time", 2, "DELAY", 0.25, "EaseType", HashTween.EaseType.SineInOut);
            Hashtable table = HashTween.NormalizeArgs(given);
            Check.Equal(2f, table[TweenKeys.duration], "an int becomes a float");
            Check.Equal(0.25f, table[TweenKeys.delay], "a double becomes a float");
            Check.Equal(HashTween.EaseType.SineInOut, table[TweenKeys.ease], "a member stays as it is");
            Check.Equal(2f, given["Time"], "the given table gets the conversions too");
        }

        static HashTween Launched(GameObject owner, params object[] pairs)
        {
            HashTween.TweenMoveBy(owner, HashTween.Hash(pairs));
            HashTween[] all = owner.GetComponents<HashTween>();
            return all[all.Length - 1];
        }

        [Test]
        public void EnumerationsParseByNameOrFallBackWithAWarning()
        {
            TweenFrames.Begin();
            GameObject owner = new GameObject("enums");
            Check.Equal(HashTween.EaseType.SineInOut, Launched(owner, "easetype", "SINEINOUT").easing, "a name in any case");
            HashTween number = null;
            CapturedLog log = CapturedLog.Of(() => number = Launched(owner, "easetype", 14));
            Check.Equal(HashTween.EaseType.ExponentialOut, number.easing, "a number is no member");
            Check.Equal(1, log.Texts.Length, "and warns");
            HashTween plain = Launched(owner, "amount", Vector3.one);
            Check.Equal(HashTween.EaseType.ExponentialOut, plain.easing, "the default easing");
            Check.Equal(1f, plain.duration, "the default duration");
            Check.Equal(HashTween.LoopKind.None, plain.loopKind, "no loop");
            Check.Equal(TransformSpace.OwnAxes, plain.moveSpace, "own axes");
            Check.Equal(HashTween.LoopKind.Alternate, Launched(owner, "LoopType", "alternate").loopKind, "a mixed-case key");
            HashTween punch = null;
            CapturedLog punchLog = CapturedLog.Of(() => punch = Launched(owner, "easetype", HashTween.EaseType.Punch));
            Check.Equal(HashTween.EaseType.ExponentialOut, punch.easing, "punch on a move is an unknown easing: the default");
            Check.True(punch.easeFunction != null, "with its curve");
            Check.Equal(1, punchLog.Texts.Length, "and one warning");
            string id = plain.id;
            Check.True(id != null && id.Length == 36 && id[8] == '-' && id[23] == '-', "a fresh GUID text");
            Check.Equal("mine", Launched(owner, "id", "mine").id, "a given id stays");
            Object.DestroyImmediate(owner);
            TweenFrames.End();
        }

        [Test]
        public void AFloatValueTweenReportsEveryFrameAndEndsExactly()
        {
            TweenFrames.Begin();
            GameObject owner = new GameObject("value");
            TweenReceiver receiver = owner.AddComponent<TweenReceiver>();
            HashTween.TweenValue(owner, HashTween.Hash("from", 0f, "to", 10f, "time", 1f, "onupdate", "OnValue",
                                                       "oncomplete", "OnDone", "oncompleteparams", "finished"));
            Check.Equal(1, HashTween.registry.Count, "registered");
            for (int frame = 0; frame < 5; ++frame)
            {
                Check.Equal(0, receiver.completes, "not complete before frame " + frame);
                TweenFrames.Frame(0.25f, owner);
            }
            Check.Equal("0,2.5,5,7.5,10", string.Join(",", receiver.updates.ConvertAll(v => v.ToString()).ToArray()), "the values handed out");
            Check.Equal(10f, receiver.updates[4], "exactly the end");
            Check.Equal(1, receiver.completes, "complete once");
            Check.Equal("finished", receiver.completeArgument, "with its parameter");
            Check.Equal(0, HashTween.registry.Count, "the registry is empty");
            Check.Equal(0, TweenFrames.Count(owner), "the component is gone");

            CapturedLog missing = CapturedLog.Of(() => HashTween.TweenValue(owner, HashTween.Hash("from", 0f, "to", 1f)));
            Check.Equal(1, missing.Texts.Length, "no on-update: an error");
            CapturedLog badType = CapturedLog.Of(() => HashTween.TweenValue(owner, HashTween.Hash("from", "a", "to", "b", "onupdate", "OnValue")));
            Check.Equal(1, badType.Texts.Length, "a text value: an error");
            Check.Equal(0, TweenFrames.Count(owner), "neither starts a tween");
            Object.DestroyImmediate(owner);
            TweenFrames.End();
        }

        [Test]
        public void TileSlideMoveByAndScaleEndOnTheirTargets()
        {
            TweenFrames.Begin();
            GameObject board = new GameObject("board");
            board.transform.position = new Vector3(5f, 5f, 0f);
            GameObject tile = new GameObject("tile");
            tile.transform.parent = board.transform;
            tile.transform.localPosition = new Vector3(0f, 0f, 0.7f);
            GameObject mover = new GameObject("mover");
            mover.transform.position = new Vector3(2f, 0f, 0f);
            GameObject grower = new GameObject("grower");
            grower.transform.localScale = Vector3.zero;

            HashTween.SnapshotTweenA(tile, HashTween.Hash("x", 1.5f, "y", -0.5f, "time", 0.2f, "easetype", HashTween.EaseType.SineInOut, "islocal", true));
            HashTween.TweenMoveBy(mover, HashTween.Hash("amount", new Vector3(1f, 0f, 0f), "time", 0.2f, "easetype", HashTween.EaseType.SineInOut));
            HashTween.SnapshotTweenB(grower, HashTween.Hash("x", 1f, "y", 1f, "time", 0.2f, "easetype", HashTween.EaseType.SineInOut));
            GameObject[] all = { tile, mover, grower };

            TweenFrames.Frame(1f / 60f, all);
            TweenFrames.Frame(1f / 60f, all);
            // A frame applies the fraction of the frame before: the first frame of time 0 still
            // shows the last advance, and from then on nothing moves.
            TweenFrames.Frame(0f, all);
            Vector3 tileAt = tile.transform.localPosition, moverAt = mover.transform.position, growerAt = grower.transform.localScale;
            for (int frame = 0; frame < 10; ++frame)
                TweenFrames.Frame(0f, all);
            Check.True(tileAt == tile.transform.localPosition && moverAt == mover.transform.position &&
                       growerAt == grower.transform.localScale, "a time scale of 0 freezes all three");

            for (int frame = 0; frame < 20; ++frame)
                TweenFrames.Frame(1f / 60f, all);
            Check.Bits(new Vector3(1.5f, -0.5f, 0.7f), tile.transform.localPosition, "the tile ends on its cell");
            Check.Near(3f, mover.transform.position.x, 1e-5f, "moved by one");
            Check.Equal(new Vector3(1f, 1f, 0f), grower.transform.localScale, "scaled to its size");
            foreach (GameObject owner in all)
                Check.Equal(0, TweenFrames.Count(owner), owner.name + " has no tween left");
            Check.Equal(0, HashTween.registry.Count, "nothing registered");
            Object.DestroyImmediate(board);
            Object.DestroyImmediate(mover);
            Object.DestroyImmediate(grower);
            TweenFrames.End();
        }

        [Test]
        public void ARepeatedMoveIsDroppedAndAChangedOneReplacesTheFirst()
        {
            TweenFrames.Begin();
            GameObject owner = new GameObject("twice");
            HashTween.SnapshotTweenA(owner, HashTween.Hash("x", 1f, "time", 1f));
            TweenFrames.Frame(0.1f, owner);
            HashTween.SnapshotTweenA(owner, HashTween.Hash("x", 1f, "time", 1f));
            TweenFrames.Frame(0.1f, owner);
            Check.Equal(1, TweenFrames.Count(owner), "the same move twice leaves one tween");
            HashTween first = owner.GetComponent<HashTween>();
            HashTween.SnapshotTweenA(owner, HashTween.Hash("x", 4f, "time", 1f));
            TweenFrames.Frame(0.1f, owner);
            HashTween[] left = owner.GetComponents<HashTween>();
            Check.Equal(1, left.Length, "a different end leaves one tween");
            Check.True(left[0] != first, "the new one");
            for (int frame = 0; frame < 15; ++frame)
                TweenFrames.Frame(0.1f, owner);
            Check.Equal(4f, owner.transform.position.x, "which runs to its own end");
            Object.DestroyImmediate(owner);
            TweenFrames.End();
        }

        [Test]
        public void MendedFaults()
        {
            TweenFrames.Begin();
            // Two launches at one object: each component keeps the table of its own launch.
            GameObject owner = new GameObject("two");
            HashTween.SnapshotTweenA(owner, HashTween.Hash("x", 1f, "name", "first"));
            HashTween.SnapshotTweenB(owner, HashTween.Hash("x", 2f, "name", "second"));
            HashTween[] pair = owner.GetComponents<HashTween>();
            Check.Equal("first", pair[0].tweenName, "the first launch's table");
            Check.Equal("second", pair[1].tweenName, "the second launch's table");
            HashTween.StopTweens();
            TweenFrames.Frame(0f, owner);
            Check.Equal(0, HashTween.registry.Count, "stopping all empties the registry");
            Check.Equal(0, TweenFrames.Count(owner), "and removes the components");

            // A callback that is not text: the error, and the tween leaves the registry too.
            HashTween.SnapshotTweenA(owner, HashTween.Hash("x", 1f, "onstart", 5f));
            CapturedLog log = CapturedLog.Of(() => TweenFrames.Frame(0.1f, owner));
            Check.Equal(1, log.Texts.Length, "the callback-type error");
            Check.Equal(0, HashTween.registry.Count, "no ghost entry");
            Check.Equal(0, TweenFrames.Count(owner), "no component");

            // A run of no length ends on its end value.
            HashTween.SnapshotTweenA(owner, HashTween.Hash("x", 3f, "time", 0f));
            TweenFrames.Frame(0f, owner);
            TweenFrames.Frame(0f, owner);
            Check.Equal(3f, owner.transform.position.x, "duration 0 finishes at its end");
            Check.Equal(0, TweenFrames.Count(owner), "and is gone");
            Object.DestroyImmediate(owner);
            TweenFrames.End();
        }

        // A launch the tween cannot run as asked: after its time it has ended, with no component
        // and no registry entry left, and no frame threw. logType is what it logs once (0 an error,
        // 2 a warning, -1 nothing); endX, where set, is where the move must have ended.
        sealed class Launch
        {
            public string what;
            public System.Action<GameObject> start;
            public int logType = -1;
            public float? endX;
            public bool stillRunsAtQuarterSecond;
        }

        // A callback receiver that is already destroyed.
        static GameObject Gone()
        {
            GameObject gone = new GameObject("gone");
            Object.DestroyImmediate(gone);
            return gone;
        }

        [Test]
        public void LaunchesThatCannotRunAsAskedEndAndLeaveNothingBehind()
        {
            TweenFrames.Begin();
            Native.StartAudio();
            Vector3[] points = { Vector3.zero, new Vector3(0.5f, 0.5f, 0f), new Vector3(1f, 0f, 0f) };
            Launch[] cases =
            {
                new Launch { what = "x as text", logType = 0, start = o => HashTween.SnapshotTweenA(o, HashTween.Hash("x", "1", "time", 0.5f)) },
                new Launch { what = "a null x", logType = 0, start = o => HashTween.SnapshotTweenA(o, HashTween.Hash("x", null, "time", 0.5f)) },
                new Launch { what = "a value tween from a float to a Vector3", logType = 0,
                             start = o => HashTween.TweenValue(o, HashTween.Hash("from", 0f, "to", Vector3.one, "onupdate", "OnValue", "time", 0.5f)) },
                new Launch { what = "an on-start target destroyed before the start", logType = 2, endX = 1f,
                             start = o => HashTween.SnapshotTweenA(o, HashTween.Hash("x", 1f, "time", 0.5f, "onstart", "OnBegin", "onstarttarget", Gone())) },
                new Launch { what = "an on-update target destroyed before the start", logType = 2, endX = 1f, stillRunsAtQuarterSecond = true,
                             start = o => HashTween.SnapshotTweenA(o, HashTween.Hash("x", 1f, "time", 0.5f, "onupdate", "OnValue", "onupdatetarget", Gone())) },
                new Launch { what = "an on-complete target destroyed before the end", logType = 2, endX = 1f,
                             start = o => HashTween.SnapshotTweenA(o, HashTween.Hash("x", 1f, "time", 0.5f, "oncomplete", "OnFinish", "oncompletetarget", Gone())) },
                new Launch { what = "a one-shot sound without a clip", logType = 0,
                             start = o => HashTween.TweenOneShotSound(o, HashTween.Hash("volume", 1f)) },
                new Launch { what = "Punch on a move", logType = 2, endX = 1f,
                             start = o => HashTween.SnapshotTweenA(o, HashTween.Hash("x", 1f, "time", 0.5f, "easetype", HashTween.EaseType.Punch)) },
                new Launch { what = "easing 99", logType = 2, endX = 1f,
                             start = o => HashTween.SnapshotTweenA(o, HashTween.Hash("x", 1f, "time", 0.5f, "easetype", (HashTween.EaseType)99)) },
                new Launch { what = "easing -1", logType = 2, endX = 1f,
                             start = o => HashTween.SnapshotTweenA(o, HashTween.Hash("x", 1f, "time", 0.5f, "easetype", (HashTween.EaseType)(-1))) },
                new Launch { what = "speed 0", endX = 1f, stillRunsAtQuarterSecond = true,
                             start = o => HashTween.SnapshotTweenA(o, HashTween.Hash("x", 1f, "time", 0.5f, "speed", 0f)) },
                new Launch { what = "a negative speed", endX = 1f, stillRunsAtQuarterSecond = true,
                             start = o => HashTween.SnapshotTweenA(o, HashTween.Hash("x", 1f, "time", 0.5f, "speed", -2f)) },
                new Launch { what = "speed 0 along a path", endX = 1f, stillRunsAtQuarterSecond = true,
                             start = o => HashTween.SnapshotTweenA(o, HashTween.Hash("path", points, "time", 0.5f, "speed", 0f, "easetype", "linear")) },
            };
            foreach (Launch launch in cases)
            {
                GameObject owner = new GameObject(launch.what);
                owner.AddComponent<TweenReceiver>();
                System.Exception thrown = null;
                bool runningAtQuarter = false;
                CapturedLog log = CapturedLog.Of(() =>
                {
                    launch.start(owner);
                    for (int frame = 1; frame <= 20; ++frame)
                    {
                        try
                        {
                            TweenFrames.Frame(0.05f, owner);
                        }
                        catch (System.Exception e)
                        {
                            thrown = thrown ?? e;
                        }
                        if (frame == 5)
                            runningAtQuarter = TweenFrames.Count(owner) == 1;
                    }
                });
                Check.True(thrown == null, launch.what + ": no frame throws (" + thrown + ")");
                Check.Equal(0, TweenFrames.Count(owner), launch.what + ": no component is left");
                Check.Equal(0, HashTween.registry.Count, launch.what + ": no registry entry is left");
                Check.Equal(launch.logType < 0 ? 0 : 1, log.Texts.Length, launch.what + ": logs once, or nothing");
                if (launch.logType >= 0 && log.Types.Length == 1)
                    Check.Equal(launch.logType, log.Types[0], launch.what + ": as an error or a warning");
                if (launch.endX.HasValue)
                    Check.Equal(launch.endX.Value, owner.transform.position.x, launch.what + ": ends on its target");
                if (launch.stillRunsAtQuarterSecond)
                    Check.True(runningAtQuarter, launch.what + ": lasts its time");
                Object.DestroyImmediate(owner);
                HashTween.registry.Clear();
            }
            TweenFrames.End();
        }

        [Test]
        public void LoopsRestartOrAlternateWithoutNewTargets()
        {
            TweenFrames.Begin();
            GameObject owner = new GameObject("looping");
            TweenReceiver receiver = owner.AddComponent<TweenReceiver>();
            GameObject other = new GameObject("listener");
            TweenReceiver listener = other.AddComponent<TweenReceiver>();
            HashTween.TweenValue(owner, HashTween.Hash("from", 0f, "to", 1f, "time", 0.5f, "onupdate", "OnValue",
                                                       "looptype", HashTween.LoopKind.Alternate, "oncomplete", "OnFinish",
                                                       "oncompletetarget", other));
            for (int frame = 0; frame < 8; ++frame)
                TweenFrames.Frame(0.25f, owner);
            // Forward 0, 0.5, then the exact end; back from 1: 1, 0.5, then exactly 0; forward again.
            Check.Equal("0,0.5,1,1,0.5,0,0,0.5", string.Join(",", receiver.updates.ConvertAll(v => v.ToString()).ToArray()),
                        "forward, then back");
            Check.Equal(2, listener.completes, "every run completes, at the callback's target");
            Check.Equal(0, receiver.completes, "not at the tween's own object");
            Check.Equal(1, TweenFrames.Count(owner), "a loop keeps its component");
            HashTween.StopTweens();
            TweenFrames.Frame(0f, owner);
            Object.DestroyImmediate(owner);
            Object.DestroyImmediate(other);
            TweenFrames.End();
        }
    }
}
