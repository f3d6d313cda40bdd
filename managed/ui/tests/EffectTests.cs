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
            p.AddComponent<ParticleSystem>();
            p.AddComponent<ParticleFinishWatch>();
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
            Check.True(got[0].GetComponent<ParticleFinishWatch>().deactivateOnly, "a pooled watch deactivates");
            Check.False(p.GetComponent<ParticleFinishWatch>().deactivateOnly, "the prefab is left as it was");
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

        static EffectShowcase Showcase(params string[] names)
        {
            // The collider is added after the ground is placed: it takes the place it is made at.
            GameObject ground = new GameObject("ground");
            ground.transform.position = new Vector3(0f, -0.5f, 0f);
            ground.AddComponent<MeshRenderer>();
            ground.AddComponent<BoxCollider>().size = new Vector3(20f, 1f, 20f);
            EffectShowcase show = ground.AddComponent<EffectShowcase>();
            show.groundMaterialA = new Material(Shader.Find("Diffuse"));
            show.groundMaterialA.name = "A";
            show.groundMaterialB = new Material(Shader.Find("Diffuse"));
            show.groundMaterialB.name = "B";
            show.effectPrefabs = new GameObject[names.Length];
            for (int i = 0; i < names.Length; ++i)
            {
                GameObject p = new GameObject(names[i]);
                new GameObject("part").transform.parent = p.transform;
                p.transform.GetChild(0).gameObject.SetActive(false);
                p.SetActive(false);
                show.effectPrefabs[i] = p;
            }
            return show;
        }

        static void Release(EffectShowcase show)
        {
            foreach (GameObject p in show.effectPrefabs)
                Object.DestroyImmediate(p);
            Object.DestroyImmediate(show.gameObject);
        }

        [Test]
        public void ShowcaseStepsWrapAndPickTheGroundByName()
        {
            EffectShowcase show = Showcase("Spark", "Decal", "WaterFall", "Scorched");
            Renderer ground = show.GetComponent<Renderer>();
            // Step, then the index and the ground material it leaves.
            object[][] steps =
            {
                new object[] { "prev", 3, "A" },
                new object[] { "next", 0, "A" },
                new object[] { "next", 1, "B" },
                new object[] { "next", 2, "B" },
                new object[] { "next", 3, "A" },
                new object[] { "next", 0, "A" },
            };
            foreach (object[] s in steps)
            {
                if ((string)s[0] == "prev")
                    show.Previous();
                else
                    show.Next();
                Check.Equal((int)s[1], show.currentIndex, s[0] + " to " + s[1]);
                Check.True(ground.sharedMaterial.name.StartsWith((string)s[2]), "ground " + s[2] + " at " + s[1] + ": " + ground.sharedMaterial.name);
            }
            show.ToggleSlowMotion();
            Check.Equal(0.33f, Time.timeScale, "slow motion is 0.33");
            show.ToggleSlowMotion();
            Check.Equal(1f, Time.timeScale, "and back to 1");
            Check.Equal("1.25", EffectShowcase.FilterInterval("1.2a5 "), "the interval keeps what a number holds");
            Release(show);
        }

        [Test]
        public void ShowcaseSpawnsAtTableHeightsOnTheSweepAndAtThePressedPoint()
        {
            EffectShowcase show = Showcase("FireBall", "Shock", "Snowy");
            GameObject first = show.SpawnCurrent();
            Check.Near(1f, first.transform.position.y, 1e-6f, "the earlier prefix (Fire) decides over FireBall");
            Check.True(first.activeSelf && first.transform.GetChild(0).gameObject.activeSelf, "clone and its children active");
            show.currentIndex = 1;
            Check.Equal(0f, show.SpawnCurrent().transform.position.y, "no key: height 0");
            show.currentIndex = 2;
            Check.Near(2.4f, show.SpawnCurrent().transform.position.y, 1e-6f, "Snow");

            System.Text.StringBuilder xs = new System.Text.StringBuilder();
            for (int i = 0; i < 13; ++i)
            {
                GameObject c = show.SpawnCurrent();
                show.PlaceRepeated(c);
                xs.Append(c.transform.position.x.ToString("F0", System.Globalization.CultureInfo.InvariantCulture)).Append(' ');
                Check.Near(1.9f, c.transform.position.y, 1e-5f, "the height over the ground object's place (y -0.5)");
                Object.DestroyImmediate(c);
            }
            Check.Equal("-5 5 4 3 2 1 0 -1 -2 -3 -4 -5 5 ", xs.ToString(), "sweep offsets");

            GameObject hit = show.SpawnAtRay(new Ray(new Vector3(2f, 10f, 3f), new Vector3(0f, -1f, 0f)));
            Check.True(hit != null, "the ground was hit");
            Check.True((hit.transform.position - new Vector3(2f, 2.4f, 3f)).magnitude < 1e-3f, "at the hit point + (0, height, 0): " + hit.transform.position);
            Check.True(show.SpawnAtRay(new Ray(new Vector3(50f, 10f, 0f), new Vector3(0f, -1f, 0f))) == null, "a miss spawns nothing");
            foreach (Object o in Object.FindObjectsOfType(typeof(GameObject)))
                if (o.name.EndsWith("(Clone)"))
                    Object.DestroyImmediate(o);
            Release(show);
        }
    }
}
