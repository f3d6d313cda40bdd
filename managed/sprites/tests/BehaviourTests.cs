using System.Collections;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    public class BehaviourTests
    {
        [Test]
        public void ASwitchKeepsItsTargetOffAndSwitchesOnRequest()
        {
            GameObject owner = new GameObject("switch");
            SkBehaviourSwitch lonely = owner.AddComponent<SkBehaviourSwitch>();
            CapturedLog log = CapturedLog.Of(() => Native.RunDelayedCalls());
            Check.Equal(1, log.Count(SkBehaviourSwitch.NoTargetError), "no target: one error");
            Check.False(lonely.enabled, "and it switches itself off");

            SkBehaviourSwitch holder = owner.AddComponent<SkBehaviourSwitch>();
            holder.target = owner.AddComponent<SkUIItem>();
            Native.RunDelayedCalls();
            Check.False(holder.target.enabled, "the target is off after start-up");
            holder.SwitchOn();
            holder.SwitchOn();
            Check.True(holder.target.enabled, "on");
            holder.SwitchOff();
            Check.False(holder.target.enabled, "off");
            Object.DestroyImmediate(owner);
        }

        [Test]
        public void TheFollowCameraKeepsItsDepthAndZoomsSlowly()
        {
            GameObject rig = new GameObject("rig");
            rig.transform.position = new Vector3(0f, 0f, -10f);
            SkFollowZoomCamera follow = rig.AddComponent<SkFollowZoomCamera>();
            follow.target = new GameObject("followed").transform;
            follow.target.position = new Vector3(3f, 4f, 2f);
            follow.Step(0.5f);
            Check.True(Vector3.Distance(new Vector3(1.5f / 13f, 2f / 13f, -10f), rig.transform.position) < 1e-5f,
                       "half a unit towards the target (13 away) in half a second, its own z kept");
            float[][] zooms = { new[] { 10f, 1f }, new[] { 20f, 1f }, new[] { 30f, 0.8f }, new[] { 40f, 0.6f }, new[] { 90f, 0.6f } };
            foreach (float[] zoom in zooms)
                Check.Near(zoom[1], follow.WantedZoom(zoom[0]), 1e-5f, "wanted zoom at speed " + zoom[0]);
            Object.DestroyImmediate(follow.target.gameObject);
            Object.DestroyImmediate(rig);
        }

        [Test]
        public void ThePagesGaugeFillsOverTwoSecondsOfUITime()
        {
            GameObject owner = new GameObject("pages");
            SkDemoPages pages = owner.AddComponent<SkDemoPages>();
            pages.pageOne = new GameObject("one");
            pages.pageTwo = new GameObject("two");
            pages.gauge = new GameObject("gauge").AddComponent<SkUIProgressGauge>();
            pages.currentPage = pages.pageTwo;
            IEnumerator loading = pages.LoadingRoutine();
            float frame = SkUIClock.deltaTime;
            int frames = Mathf.RoundToInt(1f / frame);
            for (int i = 0; i <= frames; i++)
                loading.MoveNext();
            Check.Near(0.5f, pages.gauge.Level, 0.01f, "half full after a second");
            pages.currentPage = pages.pageOne;
            Check.False(loading.MoveNext(), "leaving the page ends the loading");
            Object.DestroyImmediate(pages.gauge.gameObject);
            Object.DestroyImmediate(pages.pageOne);
            Object.DestroyImmediate(pages.pageTwo);
            Object.DestroyImmediate(owner);
        }

        [Test]
        public void TheHopperGoesRightFromTheCentreAndCountsEachPickup()
        {
            float[][] touches = { new[] { 320f, 1f }, new[] { 319.5f, -1f }, new[] { 640f, 1f }, new[] { 0f, -1f } };
            foreach (float[] touch in touches)
                Check.Equal(touch[1], SkHopController.DirectionOfTouch(touch[0], 640f), "a touch at x " + touch[0]);

            GameObject hopper = new GameObject("hopper");
            SkHopController hop = hopper.AddComponent<SkHopController>();
            GameObject[] stars = { new GameObject("star a"), new GameObject("star b") };
            foreach (GameObject star in stars)
                hopper.SendMessage("OnTriggerEnter", star.AddComponent<BoxCollider>());
            Check.Equal(2, hop.pickupCount, "two pickups in one frame count two");
            // Both are destroyed at the end of the frame, which a test does not reach
            // (data/tests/hop sees them go).
            foreach (GameObject star in stars)
                Object.DestroyImmediate(star);
            Object.DestroyImmediate(hopper);
        }

        [Test]
        public void ThePopupStaysForHalfASecondThenFades()
        {
            float[][] alphas = { new[] { 0f, 1f }, new[] { 0.25f, 1f }, new[] { 0.5f, 1f }, new[] { 0.75f, 0.5f }, new[] { 1f, 0f } };
            foreach (float[] alpha in alphas)
                Check.Near(alpha[1], SkDemoAnimationPlayer.PopupAlpha(alpha[0]), 1e-6f, "alpha at " + alpha[0] + " s");
        }

        [Test]
        public void ListEntriesGoBeforeTheLastOrFirstIntoAnEmptyGroup()
        {
            SkUILayoutStack group = new GameObject("group").AddComponent<SkUILayoutStack>();
            SkUILayoutRect[] rows = new SkUILayoutRect[3];
            for (int i = 0; i < rows.Length; i++)
            {
                rows[i] = new GameObject("row" + i).AddComponent<SkUILayoutRect>();
                SkDemoScrollList.InsertBeforeLast(group, rows[i]);
            }
            string order = "";
            foreach (SkUILayoutEntry entry in group.layoutEntries)
                order += entry.layout.gameObject.name + " ";
            Check.Equal("row1 row2 row0 ", order, "the first at index 0, later ones before the last");
            foreach (SkUILayoutRect row in rows)
                Object.DestroyImmediate(row.gameObject);
            Object.DestroyImmediate(group.gameObject);
        }
    }
}
