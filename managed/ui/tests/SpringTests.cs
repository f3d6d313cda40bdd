using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    public class ArrivalReceiver : MonoBehaviour
    {
        public int arrivals;
        public void Arrived(SpringPosition sp) { ++arrivals; }
    }

    public class SpringTests
    {
        [Test]
        public void SpringsArriveSnapAndNotifyOnce()
        {
            GameObject go = new GameObject("spring");
            ArrivalReceiver receiver = go.AddComponent<ArrivalReceiver>();
            SpringPosition sp = SpringPosition.MoveTo(go, Vector3.zero, 10f);
            sp.notifyTarget = go;
            sp.notifyMessage = "Arrived";
            sp.Step(0.016f);
            Check.Equal(1, receiver.arrivals, "a spring at its target arrives at the first step");
            Check.False(sp.enabled, "and disables itself");

            int handled = 0;
            sp = SpringPosition.MoveTo(go, new Vector3(100f, 0f, 0f), 10f);
            sp.arrivedHandler = s => ++handled;
            sp.Step(0.016f);
            Check.Near(100f * (1f - Mathf.Pow(0.99f, 16f)), go.transform.localPosition.x, 1e-3f, "one 16 ms step covers 14.9 %");
            int steps = 1;
            while (sp.enabled && steps < 1000)
            {
                sp.Step(0.016f);
                ++steps;
            }
            Check.True(go.transform.localPosition == new Vector3(100f, 0f, 0f), "snapped onto the target");
            Check.Equal(1, handled, "the handler once");
            Check.Equal(2, receiver.arrivals, "the message again: MoveTo keeps the notify target");
            Object.DestroyImmediate(go);
        }

        [Test]
        public void ContainmentKeepsContentInsideTheClip()
        {
            GameObject root = new GameObject("root");
            Material m = UIFixtures.Material("ui");
            UITestQuad w = UIFixtures.Widget<UITestQuad>(root, "w", m, 0);
            UIDrawPanel panel = root.GetComponent<UIDrawPanel>();
            panel.ClipMode = UIClipMode.Feathered;
            panel.ClipRegion = new Vector4(0f, 0f, 200f, 200f);
            panel.ClipFeather = new Vector2(40f, 40f);
            Vector3 offset = panel.ContainmentOffset(new Vector2(20f, -50f), new Vector2(120f, 50f));
            Check.True(offset == new Vector3(-60f, 0f, 0f), "40 inside the right edge: " + offset);
            w.GetCachedTransform().localPosition = new Vector3(200f, 0f, 0f);
            Check.True(panel.KeepInside(w.GetCachedTransform(), true), "moved");
            Check.True(w.GetCachedTransform().localPosition == new Vector3(10f, 0f, 0f), "back inside: " + w.GetCachedTransform().localPosition);
            Check.False(panel.KeepInside(w.GetCachedTransform(), true), "already inside");
            w.GetCachedTransform().localPosition = new Vector3(-200f, 0f, 0f);
            Check.True(panel.KeepInside(w.GetCachedTransform(), false), "springs back");
            SpringPosition sp = w.GetComponent<SpringPosition>();
            Check.True(sp != null && sp.enabled && sp.useRealTime && sp.stiffness == 13f, "with a real-time spring of 13");
            Check.True(sp.targetPosition == new Vector3(-10f, 0f, 0f), "toward the inside");

            Check.False(panel.IsInView(new Vector3(100.01f, 0f, 0f)), "outside the area");
            panel.Alpha = 1.5f;
            Check.Equal(1f, panel.Alpha, "alpha clamped");
            panel.Alpha = 0.0005f;
            Check.False(panel.IsInView(Vector3.zero), "an invisible panel shows nothing");
            Object.DestroyImmediate(root);
        }
    }
}
