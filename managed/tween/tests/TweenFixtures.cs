using System.Collections;
using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnTween.Tests
{
    // Records the messages a tween sends to its object.
    public class TweenReceiver : MonoBehaviour
    {
        public List<object> updates = new List<object>();
        public int starts, completes;
        public object completeArgument;
        // The hand-set game time of every on-start message.
        public List<float> startedAt = new List<float>();

        void OnValue(object value) { updates.Add(value); }
        void OnBegin() { starts++; startedAt.Add(HashTween.overrideGameTime); }
        void OnFinish() { completes++; }
        void OnDone(object argument) { completes++; completeArgument = argument; }
    }

    // Drives tweens frame by frame with a hand-set clock. The engine starts a new component's Start
    // coroutine from its delayed calls, so a frame first moves the engine on a frame (coroutines
    // that wait for the next frame, as the delay waits do on this clock, go on only then) and runs
    // those calls (starting the tweens launched since the last frame), then updates every enabled
    // tween, then runs them again (delayed destruction).
    public static class TweenFrames
    {
        public static void Begin()
        {
            HashTween.clockOverridden = true;
            HashTween.overrideDeltaTime = 0f;
            HashTween.overrideRealTime = 0f;
            HashTween.overrideGameTime = 0f;
            HashTween.registry.Clear();
        }

        public static void End()
        {
            HashTween.clockOverridden = false;
            HashTween.registry.Clear();
        }

        public static void Frame(float deltaTime, params GameObject[] objects)
        {
            HashTween.overrideDeltaTime = deltaTime;
            HashTween.overrideGameTime += deltaTime;
            HashTween.overrideRealTime += deltaTime;
            Native.UpdateTime();
            Native.RunDelayedCalls();
            foreach (GameObject owner in objects)
                foreach (HashTween tween in owner.GetComponents<HashTween>())
                    if (tween && tween.enabled)
                        tween.Update();
            Native.RunDelayedCalls();
        }

        public static int Count(GameObject owner)
        {
            return owner.GetComponents<HashTween>().Length;
        }
    }
}
