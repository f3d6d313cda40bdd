using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnTween.Tests
{
    // The delay waits on the engine's own coroutines and clock (WaitForSeconds in game time).
    public class CoroutineRuleTests
    {
        static void EngineFrame(GameObject owner)
        {
            Native.UpdateTime();
            Native.RunDelayedCalls();
            foreach (HashTween tween in owner.GetComponents<HashTween>())
                if (tween)
                    tween.Update();
        }

        [Test]
        public void ADelayedTweenPausedInItsDelayBeginsOnceAfterResuming()
        {
            HashTween.registry.Clear();
            GameObject owner = new GameObject("delayed");
            TweenReceiver receiver = owner.AddComponent<TweenReceiver>();
            HashTween.SnapshotTweenA(owner, HashTween.Hash("x", 1f, "time", 0.05f, "delay", 0.1f, "onstart", "OnBegin",
                                                           "oncomplete", "OnFinish", "easetype", "linear"));
            HashTween tween = owner.GetComponent<HashTween>();
            EngineFrame(owner);
            EngineFrame(owner);
            Check.False(tween.running, "waiting out its delay");
            Check.Equal(0, receiver.starts, "no start callback yet");

            // Paused in the delay: the stopped delay wait never ends, so the start coroutine that
            // waited on it never begins the tween; the restarted wait does, once.
            HashTween.PauseTweens(owner);
            Check.True(tween.delaySeconds > 0f && tween.delaySeconds < 0.1f, "part of the delay is left");
            for (int frame = 0; frame < 30; ++frame)
            {
                System.Threading.Thread.Sleep(5);
                EngineFrame(owner);
            }
            Check.Equal(0, receiver.starts, "nothing begins while paused");
            HashTween.ResumeTweens(owner);
            // The host's clock runs on the wall clock: frames are spaced out, within a bound.
            for (int frame = 0; frame < 400 && receiver.completes == 0; ++frame)
            {
                System.Threading.Thread.Sleep(5);
                EngineFrame(owner);
            }
            Check.Equal(1, receiver.starts, "began exactly once");
            Check.Equal(1, receiver.completes, "and completed");
            Check.Equal(1f, owner.transform.position.x, "at its end");
            Check.Equal(0, HashTween.registry.Count, "nothing registered");
            Object.DestroyImmediate(owner);
        }
    }
}
