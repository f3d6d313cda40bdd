// Clips, curves and events from scripts: curve factories and key edits, clips made at run time,
// and clip events delivered to the script methods of a game object.
using System;
using System.Collections;

namespace QuarnEngine.Tests
{
    public enum Gait
    {
        Walk = 0,
        Run = 5,
    }

    public class EventReceiver : MonoBehaviour
    {
        public static AnimationEvent Kept;

        public void NoArgument() { Journal.Note("none"); }
        public void WithInt(int value) { Journal.Note("int " + value); }
        public void WithFloat(float value) { Journal.Note("float " + value); }
        public void WithString(string value) { Journal.Note("string " + value); }
        public void WithEnum(Gait value) { Journal.Note("enum " + value); }
        public void WithObject(Object value) { Journal.Note("object " + (value == null ? "null" : value.name)); }
        public void WithDouble(double value) { Journal.Note("double"); }
        public void TwoArguments(int a, int b) { Journal.Note("two"); }

        public void WithEvent(AnimationEvent e)
        {
            Kept = e;
            Journal.Note("event " + e.functionName + " " + e.stringParameter + " " + e.floatParameter + " " +
                         e.intParameter + " " + e.time);
        }

        // Adds events to the clip that is firing it.
        public static AnimationClip Growing;
        public void Grow(string data)
        {
            for (int i = 0; i < 64; ++i)
            {
                AnimationEvent e = new AnimationEvent();
                e.functionName = "Nothing";
                e.time = 5;
                Growing.AddEvent(e);
            }
            Journal.Note("grew " + data);
        }

        public IEnumerator Stepped()
        {
            Journal.Note("step 1");
            yield return null;
            Journal.Note("step 2");
        }
    }

    // Delivers a second clip's event from inside its own handler.
    public class NestingReceiver : MonoBehaviour
    {
        public static AnimationEvent Outer;
        public static AnimationClip Inner;

        public void Nest(AnimationEvent e)
        {
            Outer = e;
            Native.FireClipEvent(Inner, 0, this);
            Journal.Note("outer " + e.functionName);
        }

        public void Innermost(AnimationEvent e)
        {
            EventReceiver.Kept = e;
            Journal.Note("inner " + e.functionName);
        }
    }

    public class SecondEventReceiver : MonoBehaviour
    {
        public void NoArgument() { Journal.Note("second"); }
    }

    public class AnimationTests
    {
        static AnimationEvent MakeEvent(string function, float time)
        {
            AnimationEvent e = new AnimationEvent();
            e.functionName = function;
            e.time = time;
            e.stringParameter = "text";
            e.floatParameter = 2.5f;
            e.intParameter = 5;
            return e;
        }

        [Test]
        public void CurveFactoriesEvaluateAsTheirTangentsSay()
        {
            AnimationCurve linear = AnimationCurve.Linear(0, 0, 1, 1);
            Check.Equal(0.5f, linear.Evaluate(0.5f), "linear at 0.5");
            Keyframe[] keys = linear.keys;
            Check.Equal(2, keys.Length, "two keys");
            Check.Equal(1.0f, keys[0].outTangent, "first out tangent");
            Check.Equal(1.0f, keys[1].inTangent, "second in tangent");
            Check.Equal(-0.5f, AnimationCurve.Linear(0, 2, 4, 0)[0].outTangent, "a falling slope");

            AnimationCurve ease = AnimationCurve.EaseInOut(0, 0, 1, 1);
            Check.Equal(0.5f, ease.Evaluate(0.5f), "ease at 0.5");
            Check.True(ease.Evaluate(0.25f) < 0.25f, "ease below the line at 0.25: " + ease.Evaluate(0.25f));
            Check.Equal(0.0f, ease[1].inTangent, "flat end");
        }

        [Test]
        public void KeysEditAndTheirErrors()
        {
            AnimationCurve empty = new AnimationCurve();
            Check.Equal(0, empty.length, "no keys");
            Check.Equal(0, empty.keys.Length, "an empty array, not null");

            AnimationCurve curve = new AnimationCurve();
            curve.keys = new Keyframe[] { new Keyframe(2, 2), new Keyframe(0, 0), new Keyframe(1, 1) };
            Check.Equal(1.0f, curve[1].time, "set keys are sorted");
            Check.Equal(-1, curve.AddKey(1, 5), "a key at an existing time is refused");
            Check.Equal(3, curve.AddKey(new Keyframe(3, 3)), "a new key's index");
            Check.Equal(1, curve.MoveKey(3, new Keyframe(0.5f, 7)), "moved into place");
            curve.RemoveKey(1);
            Check.Equal(3, curve.length, "one removed");
            curve.preWrapMode = WrapMode.Loop;
            Check.Equal(WrapMode.Loop, curve.preWrapMode, "pre wrap mode");
            curve.postWrapMode = WrapMode.Once;
            Check.Equal(WrapMode.ClampForever, curve.postWrapMode, "anything else clamps");

            Check.Throws<IndexOutOfRangeException>(() => curve.MoveKey(-1, new Keyframe(0, 0)), "MoveKey(-1)");
            Check.Throws<IndexOutOfRangeException>(() => { Keyframe k = curve[9]; }, "index past the keys");
            Check.Throws<NullReferenceException>(() => curve.keys = null, "null keys");
        }

        [Test]
        public void ClipsMadeByScriptsTakeCurvesAndReportTheirRange()
        {
            AnimationClip clip = new AnimationClip();
            Check.Equal(60.0f, clip.frameRate, "default frame rate");
            Check.Equal(1.0f, clip.length, "an empty clip's range is 0..1");
            clip.SetCurve("A", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, 2, 1));
            Check.Equal(2.0f, clip.length, "length of the curve");
            Check.Equal(0.0f, clip.startTime, "start");
            clip.frameRate = 30;
            clip.wrapMode = WrapMode.PingPong;
            clip.localBounds = new Bounds(new Vector3(1, 2, 3), new Vector3(2, 2, 2));
            Check.Equal(30.0f, clip.frameRate, "frame rate");
            Check.Equal(WrapMode.PingPong, clip.wrapMode, "wrap mode");
            Check.Equal(new Vector3(1, 1, 1), clip.localBounds.extents, "bounds");

            CapturedLog log = CapturedLog.Of(() => clip.SetCurve("A", typeof(Transform), "localPosition.x", null));
            Check.True(log.Texts.Length == 1 && log.Texts[0].StartsWith("Can't remove individual position animation curve localPosition.x", StringComparison.Ordinal),
                       "the individual-removal error: " + string.Join("|", log.Texts));
            log = CapturedLog.Of(() => clip.SetCurve("A", typeof(Vector3), "x", AnimationCurve.Linear(0, 0, 1, 1)));
            Check.True(log.Texts.Length == 1 && log.Texts[0].StartsWith("Can't assign curve because the type does not inherit from Component.", StringComparison.Ordinal),
                       "a type that is not a component: " + string.Join("|", log.Texts));
            Check.Throws<NullReferenceException>(() => clip.SetCurve("A", null, "x", null), "a null type");
            clip.ClearCurves();
            Check.Equal(1.0f, clip.length, "cleared");
            Check.Throws<NullReferenceException>(() => clip.AddEvent(null), "a null event");
        }

        [Test]
        public void EventsReachEveryReceiverWithTheirArguments()
        {
            Journal.Take();
            AnimationClip clip = new AnimationClip();
            string[] functions = { "NoArgument", "WithInt", "WithFloat", "WithString", "WithEnum", "WithObject", "WithEvent", "Missing" };
            GameObject go = new GameObject("Dancer");
            for (int i = 0; i < functions.Length; ++i)
            {
                AnimationEvent e = MakeEvent(functions[i], 0.1f * (i + 1));
                if (functions[i] == "WithObject")
                    e.objectReferenceParameter = go;
                clip.AddEvent(e);
            }
            EventReceiver receiver = go.AddComponent<EventReceiver>();
            go.AddComponent<SecondEventReceiver>();
            Native.FireClipEvents(clip, receiver, 0.0f, 1.0f);
            Check.Equal("none,second,int 5,float 2.5,string text,enum Run,object Dancer,event WithEvent text 2.5 5 0.7",
                        Journal.Take(), "every handler with its argument, in component order");

            // The event handle is bound only while its handler runs.
            Check.True(EventReceiver.Kept != null, "the handler kept its event");
            Check.Equal("", EventReceiver.Kept.functionName, "a kept event reads nothing");
            try
            {
                clip.AddEvent(EventReceiver.Kept);
                Check.True(false, "a kept event is refused");
            }
            catch (NullReferenceException e)
            {
                Check.Equal("Animation Event is out of scope", e.Message, "the refusal");
            }

            go.SetActive(false);
            Check.Equal(0, Native.FireClipEvent(clip, 0, receiver), "an inactive game object gets nothing");
            Check.Equal("", Journal.Take(), "nothing called");
            go.SetActive(true);
            Check.Equal(1, Native.FireClipEvent(clip, 0, receiver), "an active one");
            Journal.Take();
            Native.DestroyGameObject(receiver);
        }

        [Test]
        public void ANestedDeliveryLeavesTheOuterEventBoundUntilItsHandlerEnds()
        {
            Journal.Take();
            AnimationClip outer = new AnimationClip();
            outer.AddEvent(MakeEvent("Nest", 0.0f));
            NestingReceiver.Inner = new AnimationClip();
            NestingReceiver.Inner.AddEvent(MakeEvent("Innermost", 0.0f));
            GameObject go = new GameObject("Nested");
            NestingReceiver receiver = go.AddComponent<NestingReceiver>();
            Check.Equal(1, Native.FireClipEvent(outer, 0, receiver), "delivered");
            Check.Equal("inner Innermost,outer Nest", Journal.Take(), "the outer event still reads after the inner one");
            Check.Equal("", NestingReceiver.Outer.functionName, "both are unbound afterwards");
            Check.Equal("", EventReceiver.Kept.functionName, "the inner one too");
            Native.DestroyGameObject(receiver);
        }

        [Test]
        public void AHandlerMayAddEventsToTheFiringClip()
        {
            Journal.Take();
            EventReceiver.Growing = new AnimationClip();
            EventReceiver.Growing.AddEvent(MakeEvent("Grow", 0.5f));
            GameObject go = new GameObject("Growing");
            EventReceiver receiver = go.AddComponent<EventReceiver>();
            go.AddComponent<EventReceiver>();
            Check.Equal(2, go.GetComponents<EventReceiver>().Length, "two receivers");
            Native.FireClipEvents(EventReceiver.Growing, receiver, 0.0f, 1.0f);
            Check.Equal("grew text,grew text", Journal.Take(), "both receivers read the event");
            Check.Equal(5.0f, EventReceiver.Growing.length, "the added events count");
            Native.DestroyGameObject(receiver);
        }

        [Test]
        public void FreedHandlesFindNoRecord()
        {
            AnimationCurve curve = AnimationCurve.Linear(0, 0, 1, 1);
            typeof(AnimationCurve).GetMethod("Cleanup", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance).Invoke(curve, null);
            Check.Throws<NullReferenceException>(() => { int n = curve.length; }, "a freed curve");
            AnimationEvent e = MakeEvent("Gone", 1.0f);
            typeof(AnimationEvent).GetMethod("Destroy", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance).Invoke(e, null);
            Check.Equal(0.0f, e.time, "a freed event reads nothing");
            Check.Throws<NullReferenceException>(() => new AnimationClip().AddEvent(e), "and is refused");
        }

        [Test]
        public void UnsupportedParametersAreReportedAndEngineMethodsAreOutOfReach()
        {
            Journal.Take();
            AnimationClip clip = new AnimationClip();
            clip.AddEvent(MakeEvent("WithDouble", 0.1f));
            clip.AddEvent(MakeEvent("TwoArguments", 0.2f));
            AnimationEvent send = MakeEvent("SendMessage", 0.3f);
            send.stringParameter = "NoArgument";
            clip.AddEvent(send);
            AnimationEvent start = MakeEvent("StartCoroutine", 0.4f);
            start.stringParameter = "Stepped";
            clip.AddEvent(start);
            GameObject go = new GameObject("Guarded");
            EventReceiver receiver = go.AddComponent<EventReceiver>();
            CapturedLog log = CapturedLog.Of(() => Native.FireClipEvents(clip, receiver, 0.0f, 1.0f));
            Check.Equal("", Journal.Take(), "none of them called");
            Check.Equal(2, log.Texts.Length, "one error per unusable handler: " + string.Join("|", log.Texts));
            Check.True(log.Texts[0].StartsWith("Failed to call AnimationEvent WithDouble of class EventReceiver.\nThe function must have either 0 or 1 parameters and the parameter can only be: string, float, int, enum, Object and AnimationEvent.", StringComparison.Ordinal),
                       "the message: " + log.Texts[0]);
            Check.True(log.Texts[1].StartsWith("Failed to call AnimationEvent TwoArguments of class EventReceiver.", StringComparison.Ordinal),
                       "two parameters: " + log.Texts[1]);
            Native.DestroyGameObject(receiver);
        }

        [Test]
        public void AnEnumeratorHandlerRunsAsACoroutine()
        {
            Journal.Take();
            AnimationClip clip = new AnimationClip();
            clip.AddEvent(MakeEvent("Stepped", 0.0f));
            GameObject go = new GameObject("Stepper");
            EventReceiver receiver = go.AddComponent<EventReceiver>();
            Check.Equal(1, Native.FireClipEvent(clip, 0, receiver), "delivered");
            Check.Equal("step 1", Journal.Take(), "the first step at once");
            Native.UpdateTime();
            Native.RunDelayedCalls();
            Check.Equal("step 2", Journal.Take(), "the rest in a later frame");
            Native.DestroyGameObject(receiver);
        }
    }
}
