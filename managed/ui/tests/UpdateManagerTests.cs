using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    public class UpdateOwner : MonoBehaviour
    {
        public List<string> calls;
        public void Five(float d) { calls.Add("5"); }
        public void One(float d) { calls.Add("1"); }
        public void Three(float d) { calls.Add("3"); }
        public void Older(float d) { calls.Add("older"); }
        public void Newer(float d) { calls.Add("newer"); }
        public void Late(float d) { calls.Add("late"); }
        public void Registering(float d)
        {
            calls.Add("registering");
            UpdateManager.OnFrame(this, 0, Late);
        }
    }

    public class UpdateManagerTests
    {
        static void Reset()
        {
            UpdateManager m = UpdateManager.Instance;
            if (m != null)
                Object.DestroyImmediate(m.gameObject);
        }

        [Test]
        public void CallbacksRunInOrderOnceEachAndFromTheNextWalk()
        {
            Reset();
            GameObject go = new GameObject("owner");
            UpdateOwner o = go.AddComponent<UpdateOwner>();
            o.calls = new List<string>();
            UpdateManager.OnFrame(o, 5, o.Five);
            UpdateManager.OnFrame(o, 1, o.One);
            UpdateManager.OnFrame(o, 3, o.Three);
            UpdateManager.OnFrame(o, 7, o.Three);
            UpdateManager m = UpdateManager.Instance;
            Check.True(m != null && m.gameObject.name == UIKitNames.UpdaterObjectName, "created on demand");
            m.RunFrameList(0.016f);
            Check.Equal("1,3,5", string.Join(",", o.calls.ToArray()), "ascending, the repeat kept once");

            Reset();
            o.calls.Clear();
            UpdateManager.OnFrame(o, 0, o.Older);
            UpdateManager.OnFrame(o, 0, o.Newer);
            UpdateManager.OnFrame(o, 0, o.Registering);
            m = UpdateManager.Instance;
            m.RunFrameList(0.016f);
            Check.Equal("registering,newer,older", string.Join(",", o.calls.ToArray()), "order 0: newest first, the new one not yet");
            o.calls.Clear();
            m.RunFrameList(0.016f);
            Check.Equal("late,registering,newer,older", string.Join(",", o.calls.ToArray()), "it runs from the next walk");

            o.calls.Clear();
            o.enabled = false;
            m.RunFrameList(0.016f);
            Check.Equal(0, o.calls.Count, "a disabled owner is skipped");
            o.enabled = true;
            Object.DestroyImmediate(o);
            m.RunFrameList(0.016f);
            UpdateOwner again = go.AddComponent<UpdateOwner>();
            again.calls = new List<string>();
            UpdateManager.OnFrame(again, 0, again.Older);
            m.RunFrameList(0.016f);
            Check.Equal("older", string.Join(",", again.calls.ToArray()), "a destroyed owner's entries are gone");
            Reset();
            Object.DestroyImmediate(go);
        }

        [Test]
        public void DelayedDestroyWaitsForRealTimeThenTheManagerLeaves()
        {
            Reset();
            GameObject doomed = new GameObject("doomed");
            float t0 = Time.realtimeSinceStartup;
            UpdateManager.DestroyLater(doomed, 2f);
            UpdateManager m = UpdateManager.Instance;
            GameObject managerObject = m.gameObject;
            m.LastRealtime = t0;
            Check.True(m.RealtimeStepAt(t0 + 1f), "goes on");
            Check.True(m.RealtimeStepAt(t0 + 1.0005f), "a step under a millisecond does nothing");
            Native.RunDelayedCalls();
            Check.True(doomed != null, "not due after 1 s");
            Check.False(m.RealtimeStepAt(t0 + 2.5f), "the last step");
            Native.RunDelayedCalls();
            Check.True(doomed == null, "destroyed past 2 s");
            Check.True(managerObject == null, "the manager removed itself");
            Check.True(UpdateManager.Instance == null, "and its instance");

            GameObject now = new GameObject("now");
            UpdateManager.DestroyLater(now, 0f);
            Native.RunDelayedCalls();
            Check.True(now == null, "no delay: at the end of the frame");
            UpdateManager.DestroyLater(null, 1f);
            Check.True(UpdateManager.Instance == null, "none makes no manager");
        }

        [Test]
        public void DebugOverlayKeepsTheLast21LinesOnOneObject()
        {
            for (int i = 0; i < 25; ++i)
                UIKitDebug.PrintLine("line " + i);
            Check.Equal(21, UIKitDebug.Lines.Count, "21 lines kept");
            Check.Equal("line 4", UIKitDebug.Lines[0], "oldest first");
            Check.Equal("line 24", UIKitDebug.Lines[20], "newest last");
            Check.Equal(1, Object.FindObjectsOfType(typeof(UIKitDebug)).Length, "one overlay object");
            UIKitDebug first = UIKitDebug.Instance;
            Object.DestroyImmediate(first.gameObject);
            UIKitDebug.PrintLine("again");
            Check.True(UIKitDebug.Instance != null, "a destroyed overlay is made anew");
            Object.DestroyImmediate(UIKitDebug.Instance.gameObject);
        }
    }
}
