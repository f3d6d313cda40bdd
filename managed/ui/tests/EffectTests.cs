using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    public class EffectTests
    {
        static int Containing(CapturedLog log, string part)
        {
            int n = 0;
            foreach (string t in log.Texts)
                if (t.Contains(part))
                    ++n;
            return n;
        }

        static GameObject Prefab(string name)
        {
            GameObject p = new GameObject(name);
            GameObject flash = new GameObject("flash");
            flash.transform.parent = p.transform;
            flash.AddComponent<Light>();
            flash.AddComponent<LightFade>().destroyWhenDone = true;
            return p;
        }

        [Test]
        public void PoolHandsOutCopiesRoundRobinPerPrefab()
        {
            GameObject host = new GameObject("pool");
            host.AddComponent<EffectPool>();
            GameObject p = Prefab("spark");
            GameObject twin = Prefab("spark");
            EffectPool.Preload(p, 3);
            EffectPool.Preload(twin, 1);
            GameObject[] got = new GameObject[4];
            for (int i = 0; i < 4; ++i)
                got[i] = EffectPool.GetNext(p, true);
            Check.True(got[0] != got[1] && got[1] != got[2] && got[3] == got[0], "0, 1, 2, 0");
            Check.True(got[0].activeSelf, "activated when asked");
            Check.False(got[0].GetComponentInChildren<LightFade>().destroyWhenDone, "a pooled fade keeps its object");
            Check.True(EffectPool.GetNext(twin, false) != got[1], "a prefab of the same name has its own copies");

            // Two more copies join the rotation where it stands: 1, 2, 3, 4, 0.
            EffectPool.Preload(p, 2);
            GameObject[] after = new GameObject[5];
            for (int i = 0; i < 5; ++i)
                after[i] = EffectPool.GetNext(p, false);
            Check.True(after[0] == got[1] && after[1] == got[2] && after[4] == got[0], "one rotation of 5");
            Check.True(after[2] != got[0] && after[3] != after[2], "the new copies in it");

            // A copy destroyed elsewhere leaves the rotation.
            Object.DestroyImmediate(after[2]);
            for (int i = 0; i < 6; ++i)
                Check.True(EffectPool.GetNext(p, false) != null, "only live copies: " + i);

            GameObject never = Prefab("never");
            EffectPool.Preload(never, 0);
            CapturedLog none = CapturedLog.Of(() => Check.True(EffectPool.GetNext(never, true) == null, "0 copies: none"));
            Check.Equal(1, Containing(none, EffectNames.UnknownPrefabTail), "with the error: " + string.Join("|", none.Texts));
            EffectPool.Unload(p);
            CapturedLog gone = CapturedLog.Of(() => Check.True(EffectPool.GetNext(p, true) == null, "unloaded: none"));
            Check.Equal(1, gone.Count(EffectNames.UnknownPrefabHead + "spark" + EffectNames.UnknownPrefabMiddle + p.GetInstanceID() +
                                      EffectNames.UnknownPrefabTail), "the unknown-prefab error: " + string.Join("|", gone.Texts));
            CapturedLog twice = CapturedLog.Of(() => EffectPool.Unload(p));
            Check.Equal(1, Containing(twice, EffectNames.UnloadUnknownHead), "unloading again warns");
            EffectPool.Unload(twin);
            EffectPool.Unload(never);
            Object.DestroyImmediate(never);
            Object.DestroyImmediate(twin);
            Object.DestroyImmediate(p);
            Object.DestroyImmediate(host);
        }

        [Test]
        public void LightFadeWaitsOffThenEndsExactlyAtItsEnd()
        {
            GameObject go = new GameObject("flash");
            Light light = go.AddComponent<Light>();
            light.intensity = 2f;
            go.SetActive(false);
            LightFade fade = go.AddComponent<LightFade>();
            fade.startDelay = 0.2f;
            fade.fadeSeconds = 1f;
            go.SetActive(true);
            Check.Equal(2f, fade.startIntensity, "captured on wake-up");
            Check.False(light.enabled, "off during the delay");
            fade.Step(0.1f);
            Check.False(light.enabled, "still waiting");
            fade.Step(0.1f);
            Check.True(light.enabled, "on once the delay is reached");
            Check.Equal(2f, light.intensity, "the fade starts in the next frame");
            // Each step shows the value at the time faded before it: 0, 0.3, 0.6, 0.9.
            for (int i = 0; i < 4; ++i)
                fade.Step(0.3f);
            Check.Near(2f * 0.1f, light.intensity, 1e-4f, "at 0.9 s");
            fade.Step(0.3f);
            Check.Equal(0f, light.intensity, "the end intensity itself");
            Check.True(go != null, "kept without destroyWhenDone");
            Object.DestroyImmediate(go);
        }

        [Test]
        public void MotionBehavioursKeepToTheirAxes()
        {
            GameObject go = new GameObject("debris");
            go.AddComponent<RandomStartRotation>();
            go.SendMessage("Start");
            Vector3 e = go.transform.rotation.eulerAngles;
            Check.True(Mathf.Abs(e.x) < 1e-3f && Mathf.Abs(e.z) < 1e-3f && e.y >= 0f && e.y <= 360f, "y only: " + e);

            go.transform.rotation = Quaternion.FromEulerDegrees(0f, 0f, 90f);
            go.transform.position = Vector3.zero;
            RandomDrift drift = go.AddComponent<RandomDrift>();
            go.SendMessage("Start");
            Check.True(drift.driftDirection.x == 0f && drift.driftDirection.y == 0f, "forward only: " + drift.driftDirection);
            Check.True(drift.driftDirection.z >= 0f && drift.driftDirection.z <= 1f, "a factor 0..1");
            drift.driftDirection = Vector3.zero;
            drift.useGravity = true;
            drift.Step(0.5f);
            Vector3 g = Physics.gravity * 0.5f;
            Vector3 want = go.transform.rotation * g;
            Check.True((go.transform.position - want).magnitude < 1e-4f, "gravity along its own axes: " + go.transform.position + " vs " + want);
            Object.DestroyImmediate(go);
        }
    }
}
