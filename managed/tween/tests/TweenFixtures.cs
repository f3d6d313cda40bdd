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

        void OnValue(object value) { updates.Add(value); }
        void OnBegin() { starts++; }
        void OnDone(object argument) { completes++; completeArgument = argument; }
    }

    // Drives tweens frame by frame with a hand-set clock: each frame starts every new component
    // (its Start coroutine's first step, as the engine does just before its first update), updates
    // each one and runs the engine's delayed destruction.
    public static class TweenFrames
    {
        static readonly Dictionary<HashTween, IEnumerator> started = new Dictionary<HashTween, IEnumerator>();

        public static void Begin()
        {
            HashTween.clockOverridden = true;
            HashTween.overrideDeltaTime = 0f;
            HashTween.overrideRealTime = 0f;
            HashTween.overrideGameTime = 0f;
            HashTween.registry.Clear();
            started.Clear();
        }

        public static void End()
        {
            HashTween.clockOverridden = false;
            HashTween.registry.Clear();
            started.Clear();
        }

        public static void Frame(float deltaTime, params GameObject[] objects)
        {
            HashTween.overrideDeltaTime = deltaTime;
            HashTween.overrideGameTime += deltaTime;
            HashTween.overrideRealTime += deltaTime;
            foreach (GameObject owner in objects)
            {
                foreach (HashTween tween in owner.GetComponents<HashTween>())
                {
                    if (!started.ContainsKey(tween))
                    {
                        IEnumerator routine = tween.Start();
                        started[tween] = routine;
                        routine.MoveNext();
                    }
                    if (tween)
                        tween.Update();
                }
            }
            Native.RunDelayedCalls();
        }

        public static int Count(GameObject owner)
        {
            return owner.GetComponents<HashTween>().Length;
        }
    }
}
