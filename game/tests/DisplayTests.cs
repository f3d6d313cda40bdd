// NumberDisplay (static rows, rolls and spins), ClockDisplay, the pausable base and the page snapper.
using System.Text;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnGame.Tests
{
    public class DisplayTests
    {
        const float Frame = 1f / 60f;

        // "name@x" for every slot in use (parked ones left out), in slot order.
        static string Slots(NumberDisplay display)
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < NumberDisplay.MaxDigits; ++i)
            {
                GameObject slot = display.slots[i];
                if (slot == null || slot.transform.position == NumberDisplay.HiddenPosition)
                    continue;
                Vector3 p = slot.transform.localPosition;
                text.Append(text.Length == 0 ? "" : " ").Append(GameFixtures.SpriteName(display.slotSprites[i])).Append('@')
                    .Append(p.x.ToString("0.##", System.Globalization.CultureInfo.InvariantCulture));
            }
            return text.ToString();
        }

        static int ParkedSlots(NumberDisplay display)
        {
            int parked = 0;
            foreach (GameObject slot in display.slots)
                if (slot != null && slot.transform.position == NumberDisplay.HiddenPosition)
                    parked++;
            return parked;
        }

        [Test]
        public void StaticNumbersInEveryAlignment()
        {
            for (int alignment = 0; alignment < 3; ++alignment)
            {
                NumberDisplay zero = GameFixtures.Display(alignment);
                zero.SetNumber(0);
                Check.Equal("d0@0", Slots(zero), "0 at the origin, alignment " + alignment);
                Object.DestroyImmediate(zero.gameObject);
            }
            string[,] cases =
            {
                { "1", "2048", "d2@-0.75 d0@-0.25 d4@0.25 d8@0.75" },
                { "1", "512", "d5@-0.5 d1@0 d2@0.5" },
                { "0", "128", "d1@0 d2@0.5 d8@1" },
                { "2", "128", "d1@-1 d2@-0.5 d8@0" },
                { "7", "128", "" },
            };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                NumberDisplay display = GameFixtures.Display(int.Parse(cases[i, 0]));
                display.SetNumber(int.Parse(cases[i, 1]));
                Check.Equal(cases[i, 2], Slots(display), cases[i, 1] + " in alignment " + cases[i, 0]);
                Object.DestroyImmediate(display.gameObject);
            }
        }

        [Test]
        public void ShorterNumbersParkTheSlotsTheyNoLongerNeed()
        {
            NumberDisplay display = GameFixtures.Display(0);
            display.SetNumber(1000);
            GameObject first = display.slots[0];
            display.SetNumber(1000);
            Check.Equal(first, display.slots[0], "the same number again keeps the slots");
            display.SetNumber(7);
            Check.Equal("d7@0", Slots(display), "7");
            Check.Equal(3, ParkedSlots(display), "three slots parked");
            Check.Equal(first, display.slots[0], "slot 0 reused");
            Check.Equal(4, display.transform.childCount, "no new objects");
            display.SetNumber(-1);
            Check.Equal(4, ParkedSlots(display), "a negative number parks all");
            Object.DestroyImmediate(display.gameObject);
        }

        // Frames until the roll ends, each column's stop time and the row-0 digits afterwards.
        static float[] Roll(NumberDisplay display, int to, out int frames)
        {
            display.RollTo(to);
            float[] stops = new float[display.columnCount];
            frames = 0;
            while (display.animating && frames < 10000)
            {
                display.AdvanceRoll(Frame);
                frames++;
                for (int c = 0; c < stops.Length; ++c)
                    if (stops[c] == 0f && display.digits[c] == 0)
                        stops[c] = frames * Frame;
            }
            return stops;
        }

        [Test]
        public void RollingUpMakesTheStepsOfTheMode()
        {
            foreach (int mode in new[] { 2, 1 })
            {
                NumberDisplay display = GameFixtures.Display(0);
                display.rollMode = mode;
                display.rollDuration = 1f;
                display.SetNumber(7);
                display.RollTo(12);
                Check.Equal(2, display.columnCount, "two columns");
                Check.Equal(1, display.digits[0], "column 0 makes one step");
                Check.Equal(mode == 1 ? 15 : 5, display.digits[1], "column 1's steps in mode " + mode);
                Check.Equal(mode == 1 ? 30f : 10f, display.columnSpeed[1], "starting speed: steps x 2 R / duration");
                Check.False(display.rollCells[0, 0].GetComponent<Renderer>().enabled, "the leading 0 is invisible");
                Check.Equal(0, display.rollDigits[0, 0], "and is a 0");

                display.SetNumber(7);
                int frames;
                float[] stops = Roll(display, 12, out frames);
                Check.Near(0.5f, stops[0], 2 * Frame, "column 0 stops after half the duration");
                float harmonic = 0f;
                for (int k = 1; k <= (mode == 1 ? 15 : 5); ++k)
                    harmonic += 1f / k;
                Check.Near(0.5f * harmonic, stops[1], (mode == 1 ? 16 : 6) * Frame, "column 1 stops after D/2 x H(N)");
                Check.Equal(1, display.rollDigits[0, 0], "row 0 shows 1");
                Check.Equal(2, display.rollDigits[0, 1], "and 2");
                Check.Equal("d1", GameFixtures.SpriteName(display.rollSprites[0, 0]), "sprite 1");
                Check.Equal("d2", GameFixtures.SpriteName(display.rollSprites[0, 1]), "sprite 2");
                Check.Near(0f, display.rollCells[0, 1].transform.localPosition.y, 1e-4f, "on the row line");
                Check.True(display.rollCells[0, 0].GetComponent<Renderer>().enabled, "the 1 is visible");
                Check.Equal(12, display.shownNumber, "shown");
                Object.DestroyImmediate(display.gameObject);
            }
        }

        [Test]
        public void FirstRollShowsAtOnceAndARollToTheShownNumberDoesNothing()
        {
            NumberDisplay display = GameFixtures.Display(0);
            display.RollTo(42);
            Check.False(display.animating, "no roll");
            Check.Equal("d4@0 d2@0.5", Slots(display), "shown statically");
            display.RollTo(42);
            Check.False(display.animating, "still no roll");
            Object.DestroyImmediate(display.gameObject);
        }

        [Test]
        public void RollingDownEndsInTheStaticTarget()
        {
            foreach (int target in new[] { 9, 0 })
            {
                NumberDisplay display = GameFixtures.Display(0);
                display.rollMode = 2;
                display.rollDuration = 0.5f;
                display.SetNumber(10);
                display.RollTo(target);
                Check.False(display.countingUp, "counting down");
                Check.Equal(1, display.digits[0], "column 0: one step");
                Check.Equal(target == 9 ? 1 : 0, display.digits[1], "column 1 to " + target);
                bool hiddenEarly = false;
                int frames = 0;
                while (display.animating && frames++ < 1000)
                {
                    display.AdvanceRoll(Frame);
                    GameObject incoming = display.rollCells[1, 0];
                    GameObject leaving = display.rollCells[0, 0];
                    if (target == 9 && display.animating && leaving.transform.localPosition.y > 0f && incoming != null &&
                        !incoming.GetComponent<Renderer>().enabled)
                        hiddenEarly = true;
                }
                Check.True(frames < 1000, "ends");
                if (target == 9)
                    Check.True(hiddenEarly, "the 0 rolling into column 0 is hidden once the 1 leaves the line");
                Check.Equal(target == 9 ? "d9@0" : "d0@0", Slots(display), "static " + target);
                foreach (GameObject cell in display.rollCells)
                    if (cell != null)
                        Check.Equal(NumberDisplay.HiddenPosition, cell.transform.position, "cells parked");
                Object.DestroyImmediate(display.gameObject);
            }
        }

        [Test]
        public void SpinModeTurnsTheLastColumnAndCarries()
        {
            NumberDisplay display = GameFixtures.Display(0);
            display.rollMode = 0;
            display.spinSpeed = 6f;
            display.SetNumber(18);
            display.RollTo(19);
            Check.True(display.columnActive[1] && !display.columnActive[0], "only the last column turns by itself");
            int carried = -1;
            for (int frame = 0; frame < 600; ++frame)
            {
                display.AdvanceRoll(Frame);
                if (display.rollDigits[0, 0] == 2 && carried < 0)
                    carried = display.rollDigits[0, 1];
            }
            Check.True(display.animating, "a spin never ends");
            Check.True(carried >= 0, "the tens column advanced to 2");
            Check.True(display.rollDigits[0, 0] >= 2, "and further on later turns");
            Object.DestroyImmediate(display.gameObject);
        }

        [Test]
        public void PausedDisplaysAndStripsStandStill()
        {
            NumberDisplay display = GameFixtures.Display(0);
            display.rollMode = 2;
            display.SetNumber(1);
            display.RollTo(2);
            float y = display.rollCells[0, 0].transform.localPosition.y;
            GameGlobals.state = GameGlobals.StatePaused;
            display.Update();
            display.LateUpdate();
            display.FixedUpdate();
            Check.Equal(y, display.rollCells[0, 0].transform.localPosition.y, "paused: no step");
            foreach (int state in new[] { GameGlobals.StateTitle, GameGlobals.StatePlaying, GameGlobals.StateGameOver })
            {
                GameGlobals.state = state;
                Native.UpdateTime();
                display.Update();
                if (Time.deltaTime > 0f)
                    Check.True(display.rollCells[0, 0].transform.localPosition.y != y || !display.animating, "runs in state " + state);
                y = display.rollCells[0, 0].transform.localPosition.y;
            }
            Object.DestroyImmediate(display.gameObject);

            GameObject strip = new GameObject("strip");
            strip.AddComponent<MeshFilter>();
            ScrollingStrip scrolling = strip.AddComponent<ScrollingStrip>();
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[4];
            mesh.uv = new Vector2[] { new Vector2(0f, 0f), new Vector2(1f, 0f), new Vector2(0f, 1f), new Vector2(1f, 1f) };
            strip.GetComponent<MeshFilter>().sharedMesh = mesh;
            GameGlobals.state = GameGlobals.StatePaused;
            scrolling.Update();
            Check.Bits(1f, mesh.uv[1].x, "paused strip");
            GameGlobals.state = GameGlobals.StateTitle;
            scrolling.Update();
            Check.Bits(0.99f, mesh.uv[1].x, "the title scene's strip scrolls");
            Object.DestroyImmediate(strip);
            GameGlobals.state = GameGlobals.StateTitle;
        }

        [Test]
        public void ClockShowsHoursMinutesSecondsLeastSignificantFirst()
        {
            GameObject owner = new GameObject("clock");
            ClockDisplay clock = owner.AddComponent<ClockDisplay>();
            NumberDisplay[] displays = new NumberDisplay[6];
            clock.digitObjects = new GameObject[6];
            for (int i = 0; i < 6; ++i)
            {
                displays[i] = GameFixtures.Display(0);
                clock.digitObjects[i] = displays[i].gameObject;
            }
            clock.SetTime(3600 + 2 * 60 + 5);
            StringBuilder shown = new StringBuilder();
            foreach (NumberDisplay display in displays)
                shown.Append(display.shownNumber);
            Check.Equal("502010", shown.ToString(), "01:02:05 read backwards");
            displays[0].shownNumber = 99;
            clock.SetTime(3725);
            Check.Equal(99, displays[0].shownNumber, "the same time again sets nothing");
            clock.SetTime(-5);
            foreach (NumberDisplay display in displays)
                Check.Equal(0, display.shownNumber, "a negative time shows zeros");
            clock.ClearDigits();
            Native.RunDelayedCalls();
            Check.Equal(0, displays[0].transform.childCount, "digit objects destroyed");
            foreach (NumberDisplay display in displays)
                Object.DestroyImmediate(display.gameObject);
            Object.DestroyImmediate(owner);
        }

        [Test]
        public void PageSnapperMovesToTheNearerStop()
        {
            float[,] cases = { { -12f, -10f }, { -15f, -20f }, { -18f, -20f }, { 3f, 3f }, { -25f, -25f } };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                GameObject pager = new GameObject("pager");
                for (int page = 0; page < 3; ++page)
                {
                    GameObject child = new GameObject("page" + page);
                    child.transform.parent = pager.transform;
                    child.transform.localPosition = new Vector3(10f * page, 0f, 0f);
                }
                GameObject content = new GameObject("content");
                PageSnapScroller snapper = pager.AddComponent<PageSnapScroller>();
                snapper.content = content.transform;
                snapper.speed = 30f;
                snapper.SendMessage("Start", null, SendMessageOptions.RequireReceiver);
                Check.Equal(-20f, snapper.pageStops[2], "stops are minus the children's x");
                content.transform.position = new Vector3(cases[i, 0], 0f, 0f);
                snapper.Step(true, Frame);
                for (int frame = 0; frame < 120; ++frame)
                    snapper.Step(false, Frame);
                Check.Equal(cases[i, 1], content.transform.position.x, "resting at " + cases[i, 0]);
                Check.False(snapper.snapping || snapper.released, "idle again");
                Object.DestroyImmediate(pager);
                Object.DestroyImmediate(content);
            }
        }
    }
}
