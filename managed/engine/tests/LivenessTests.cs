// The liveness walk of the managed heap (the unused-asset collection's view of what managed code
// still holds), over fixtures of statics, structures, arrays and generic classes. The filter class
// is LivenessTarget: only its objects are reported.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Threading;

namespace QuarnEngine.Tests
{
    public static class LivenessNative
    {
        // One Begin (filter: the class of filterSample), the statics when asked, each root, End.
        // info[0..3]: reached and stack capacities after Begin, batch count, last batch size.
        // Returns what the walk read from each reported object at its first int field (an engine
        // object's instance ID; a target's tag), in report order.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int[] Walk(object filterSample, int expectedCount, bool fromStatics, object[] roots, int[] info);
    }

    // The filter class. Its tag is its first field, where an engine object keeps its instance ID,
    // so the walk reports it as the object's ID.
    public class LivenessTarget
    {
        public int tag;
        public LivenessTarget(int tag) { this.tag = tag; }
    }

    public class DerivedLivenessTarget : LivenessTarget
    {
        public DerivedLivenessTarget(int tag) : base(tag) { }
    }

    public struct LivenessInner
    {
        public object held;
        public string text;
    }

    public struct LivenessOuter
    {
        public int number;
        public LivenessInner inner;
    }

    public class LivenessGeneric<T>
    {
        public static T value;
    }

    public class LivenessHolder
    {
        public LivenessTarget target;
        public string text;
    }

    static class LivenessStatics
    {
        public static LivenessTarget first;
        public static LivenessTarget second;
        public static LivenessOuter[] structs;
        public static object boxed;
        public static string text;
        public static LivenessTarget[] many;

        public static void Clear()
        {
            first = second = null;
            structs = null;
            boxed = null;
            text = null;
            many = null;
            LivenessGeneric<LivenessTarget>.value = null;
        }
    }

    public class LivenessTests
    {
        // The filter's sample object is made at each call, so no static holds it.
        static List<int> Tags(int[] reported)
        {
            var tags = new List<int>(reported);
            tags.Sort();
            return tags;
        }

        [Test]
        public void StaticsReachThroughFieldsStructsArraysAndGenericsOnce()
        {
            try
            {
                LivenessStatics.first = LivenessStatics.second = new LivenessTarget(1);
                LivenessStatics.structs = new LivenessOuter[3];
                LivenessStatics.structs[1].inner.held = new DerivedLivenessTarget(2);
                LivenessStatics.structs[2].inner.text = "a string leads nowhere";
                LivenessStatics.boxed = new LivenessTarget(3);
                LivenessStatics.text = "text";
                LivenessGeneric<LivenessTarget>.value = new LivenessTarget(4);
                new LivenessTarget(99);  // garbage: held by nothing

                int[] info = new int[4];
                int[] reported = LivenessNative.Walk(new LivenessTarget(-1), 10, true, null, info);
                Check.Equal("1,2,3,4", string.Join(",", Tags(reported).ConvertAll(t => t.ToString()).ToArray()),
                            "each reachable target once (two statics, a struct in a struct array, an object field, a generic static)");
                Check.Equal(4000, info[0], "the reached list starts at 4 x 1000");
                Check.Equal(1000, info[1], "the stack starts at 1000");
            }
            finally
            {
                LivenessStatics.Clear();
            }
        }

        [Test]
        public void ManyObjectsArriveInBatchesOf64EachOnceAndAgainAfterEnd()
        {
            try
            {
                LivenessStatics.many = new LivenessTarget[5000];
                for (int i = 0; i < 5000; ++i)
                    LivenessStatics.many[i] = new LivenessTarget(i);
                for (int run = 0; run < 2; ++run)
                {
                    int[] info = new int[4];
                    int[] reported = LivenessNative.Walk(new LivenessTarget(-1), 10, true, null, info);
                    Check.Equal(79, info[2], "78 batches of 64 and one of 8 (run " + run + ")");
                    Check.Equal(8, info[3], "the last batch (run " + run + ")");
                    List<int> tags = Tags(reported);
                    bool each = tags.Count == 5000;
                    for (int i = 0; each && i < 5000; ++i)
                        each = tags[i] == i;
                    Check.True(each, "every target once (run " + run + ")");
                }
            }
            finally
            {
                LivenessStatics.Clear();
            }
        }

        [Test]
        public void AThreadAllocatingDuringTheWalkChangesNothing()
        {
            try
            {
                LivenessStatics.many = new LivenessTarget[5000];
                for (int i = 0; i < 5000; ++i)
                    LivenessStatics.many[i] = new LivenessTarget(i);
                bool stop = false;
                long made = 0;
                var thread = new Thread(() =>
                {
                    while (!Volatile.Read(ref stop))
                    {
                        var garbage = new object[64];
                        garbage[0] = new LivenessTarget(-2);
                        made++;
                    }
                });
                thread.Start();
                while (Interlocked.Read(ref made) == 0)
                    Thread.Sleep(1);
                int[] reported;
                try
                {
                    reported = LivenessNative.Walk(new LivenessTarget(-1), 5000, true, null, new int[4]);
                }
                finally
                {
                    Volatile.Write(ref stop, true);
                    thread.Join();
                }
                List<int> tags = Tags(reported);
                Check.Equal(5000, tags.Count, "the same 5000 targets while another thread allocates");
                Check.Equal(0, tags[0], "first tag");
                Check.Equal(4999, tags[4999], "last tag");
            }
            finally
            {
                LivenessStatics.Clear();
            }
        }

        [Test]
        public void RootsReportWhatTheyReachButNotThemselves()
        {
            var holder = new LivenessHolder { target = new LivenessTarget(7), text = "x" };
            var lone = new LivenessTarget(8);
            int[] info = new int[4];
            int[] reported = LivenessNative.Walk(new LivenessTarget(-1), 10, false, new object[] { holder, lone, holder }, info);
            Check.Equal("7", string.Join(",", Tags(reported).ConvertAll(t => t.ToString()).ToArray()),
                        "the holder's target once; a root itself is not reported");
            GC.KeepAlive(lone);
        }
    }
}
