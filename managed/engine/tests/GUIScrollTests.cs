// Scroll views, sliders and scrollbars through whole GUI passes; the repeat steps of scrollbars
// on a stepped wall clock.
using System;
using System.Collections;
using System.Reflection;

namespace QuarnEngine.Tests
{
    public class GUIScrollTests
    {
        // A skin whose scrollbars have fixed sizes: bars 15 thick with a margin of 1 towards the
        // content, thumbs and troughs without padding, arrow buttons of `button` pixels.
        static GUISkin ScrollSkin(float button)
        {
            GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
            skin.FindStyle("box");
            Native.SetStyleFixedSize(skin.horizontalScrollbar, 0, 15);
            skin.horizontalScrollbar.margin.top = 1;
            Native.SetStyleFixedSize(skin.verticalScrollbar, 15, 0);
            skin.verticalScrollbar.margin.left = 1;
            foreach (GUIStyle s in new[] { skin.horizontalScrollbarLeftButton, skin.horizontalScrollbarRightButton })
                Native.SetStyleFixedSize(s, button, 0);
            foreach (GUIStyle s in new[] { skin.verticalScrollbarUpButton, skin.verticalScrollbarDownButton })
                Native.SetStyleFixedSize(s, 0, button);
            return skin;
        }

        // The state of the innermost open scroll view, and one of its fields.
        static object OpenScrollView()
        {
            Stack stack = (Stack)typeof(GUI).GetField("s_ScrollViewStates", BindingFlags.NonPublic | BindingFlags.Static).GetValue(null);
            return stack.Peek();
        }

        static T Field<T>(object o, string name)
        {
            return (T)o.GetType().GetField(name).GetValue(o);
        }

        static void Press(float x, float y)
        {
            Native.SendGUIEvent((int)EventType.MouseDown, x, y, 0, 0);
        }

        static void Release(float x, float y)
        {
            Native.SendGUIEvent((int)EventType.MouseUp, x, y, 0, 0);
        }

        [Test]
        public void ScrollViewsTakeSevenIDsAndShowTheBarsTheContentNeeds()
        {
            GUISkin skin = ScrollSkin(0);
            Rect view = new Rect(0, 0, 80, 80);
            Vector2 given = new Vector2(5, 5), returned = Vector2.zero;
            int[] after = new int[2];
            int before = 0;
            Rect visible = new Rect();
            GUIProbe probe = GUITests.Probe("scroll view", p => {
                GUI.skin = skin;
                int first = GUIUtility.GetControlID(77, FocusType.Passive);
                Vector2 got = GUI.BeginScrollView(new Rect(0, 0, 100, 100), given, view);
                if (Event.current.type == EventType.Repaint)
                {
                    visible = Field<Rect>(OpenScrollView(), "visibleRect");
                    returned = got;
                }
                int next = GUIUtility.GetControlID(77, FocusType.Passive);
                GUI.EndScrollView();
                if (Event.current.type == EventType.Layout)
                {
                    before = first;
                    after[0] = next;
                }
                else if (Event.current.type == EventType.Repaint)
                    after[1] = next;
            });
            try
            {
                Native.GUIRepaint();
                Check.Equal(8, after[0] - before, "the view and six bar IDs between two requests");
                Check.Equal(after[0], after[1], "the same IDs in the repaint");
                Check.Equal(Vector2.zero, returned, "content within the view: no scrolling");
                Check.Equal(new Rect(0, 0, 100, 100), visible, "no bar takes room");

                // Wider, and the horizontal bar makes it too tall: both bars. The visible part
                // loses each bar with its margin.
                view = new Rect(0, 0, 150, 95);
                Native.GUIRepaint();
                Check.Equal(new Rect(0, 0, 84, 84), visible, "both bars");
                Check.Equal(after[0], after[1], "still the same IDs with the bars shown");
                view = new Rect(0, 0, 95, 150);
                Native.GUIRepaint();
                Check.Equal(new Rect(0, 0, 84, 84), visible, "taller first, then too wide: both bars");
            }
            finally
            {
                GUITests.Remove(probe);
                Object.DestroyImmediate(skin);
            }
        }

        // The wheel scrolls 20 per unit, as far as the bottom of the content shows above the
        // horizontal bar (300 - (100 - 15 - 1) = 216).
        [Test]
        public void TheWheelScrollsUpToTheLastPixelAndTheNextBeginReturnsIt()
        {
            GUISkin skin = ScrollSkin(0);
            Vector2 scroll = Vector2.zero;
            EventType afterEnd = EventType.Ignore;
            bool handleWheel = true;
            GUIProbe probe = GUITests.Probe("wheel", p => {
                GUI.skin = skin;
                scroll = GUI.BeginScrollView(new Rect(0, 0, 100, 100), scroll, new Rect(0, 0, 300, 300));
                GUI.EndScrollView(handleWheel);
                if (Event.current.rawType != EventType.Layout)
                    afterEnd = Event.current.type;
            });
            try
            {
                Native.SendGUIScrollWheel(50, 50, 0, 2);
                Check.Equal(EventType.Used, afterEnd, "the wheel event is used");
                Native.GUIRepaint();
                Check.Equal(new Vector2(0, 40), scroll, "20 per unit of delta");
                Native.SendGUIScrollWheel(50, 50, 1, 100);
                Native.GUIRepaint();
                Check.Equal(new Vector2(20, 216), scroll, "clamped where the content's last row shows");
                Native.SendGUIScrollWheel(150, 50, 0, -5);
                Native.GUIRepaint();
                Check.Equal(new Vector2(20, 216), scroll, "outside the view the wheel passes");
                handleWheel = false;
                Native.SendGUIScrollWheel(50, 50, 0, -5);
                Check.Equal(EventType.ScrollWheel, afterEnd, "not handled: the event passes on");
            }
            finally
            {
                GUITests.Remove(probe);
                Object.DestroyImmediate(skin);
            }
        }

        [Test]
        public void ScrollTowardsMovesOnlyWhatIsNotShown()
        {
            GUISkin skin = ScrollSkin(0);
            Vector2 scroll = Vector2.zero;
            bool shown = true, zeroDelta = false, step = false;
            float maxDelta = 0;
            GUIProbe probe = GUITests.Probe("towards", p => {
                GUI.skin = skin;
                scroll = GUI.BeginScrollView(new Rect(0, 0, 100, 100), scroll, new Rect(0, 0, 100, 400));
                if (Event.current.type == EventType.Repaint)
                {
                    shown = GUI.ScrollTowards(new Rect(10, 10, 20, 20), 5);
                    zeroDelta = GUI.ScrollTowards(new Rect(10, 300, 20, 20), 0);
                    if (maxDelta > 0)
                        step = GUI.ScrollTowards(new Rect(10, 300, 20, 20), maxDelta);
                }
                GUI.EndScrollView();
            });
            try
            {
                Native.GUIRepaint();
                Check.False(shown, "a shown rectangle needs no scroll");
                Check.True(zeroDelta, "maxDelta 0: there is something to scroll");
                Native.GUIRepaint();
                Check.Equal(Vector2.zero, scroll, "but nothing moved");
                maxDelta = 30;
                Native.GUIRepaint();
                Native.GUIRepaint();
                Check.True(step, "a step towards it");
                Check.Equal(new Vector2(0, 30), scroll, "by at most maxDelta");
                Check.False(GUI.ScrollTowards(new Rect(0, 0, 1, 1), 1), "no scroll view open: false");
            }
            finally
            {
                GUITests.Remove(probe);
                Object.DestroyImmediate(skin);
            }
        }

        // 100 pixels from 0 to 10 with a 10-pixel thumb: 9 pixels per unit.
        [Test]
        public void ASliderJumpsToAClickAndFollowsTheDrag()
        {
            GUIStyle trough = new GUIStyle();
            GUIStyle thumb = new GUIStyle();
            Native.SetStyleFixedSize(thumb, 10, 0);
            GUIStyle thin = new GUIStyle();
            thin.padding.left = 2;
            thin.padding.right = 2;
            GUIStyle current = thumb;
            float value = 0;
            GUIProbe probe = GUITests.Probe("slider", p => { value = GUI.HorizontalSlider(new Rect(0, 0, 100, 20), value, 0, 10, trough, current); });
            try
            {
                Press(55, 10);
                Check.Near(50f / 9f, value, 1e-5f, "jumps under the click");
                Native.SendGUIEvent((int)EventType.MouseDrag, 64, 10, 0, 0);
                Check.Near(59f / 9f, value, 1e-5f, "follows the drag");
                Release(64, 10);
                Check.Equal(0, GUIUtility.hotControl, "released");

                // A 4-pixel thumb at 0 is caught 12 pixels wide around its centre (-4 to 8).
                current = thin;
                value = 0;
                Press(7, 10);
                Check.Equal(0f, value, "caught: no jump");
                Release(7, 10);
                Press(9, 10);
                Check.Near(7f / 9.6f, value, 1e-5f, "beside it: a jump");
                Release(9, 10);
            }
            finally
            {
                GUITests.Remove(probe);
            }
        }

        // A thumb of 20 over 0..100 in a 100-pixel trough: a press behind it pages by 18 at once,
        // again after 250 ms, then every 30 ms until the thumb is under the finger.
        [Test]
        public void AHeldScrollbarTroughPagesOnTheSteppedClock()
        {
            GUISkin skin = ScrollSkin(0);
            float value = 0;
            DateTime t0 = new DateTime(2026, 1, 1, 12, 0, 0);
            GUIProbe probe = GUITests.Probe("paging", p => {
                GUI.skin = skin;
                value = GUI.HorizontalScrollbar(new Rect(0, 0, 100, 15), value, 20, 0, 100);
            });
            try
            {
                WallClock.SetForTesting(t0);
                Press(60, 5);
                Check.Equal(18f, value, "the first page");
                int[] steps = { 100, 249, 250, 270, 279, 280, 310, 340 };
                float[] expected = { 18, 18, 36, 36, 36, 54, 54, 54 };
                for (int i = 0; i < steps.Length; i++)
                {
                    WallClock.SetForTesting(t0.AddMilliseconds(steps[i]));
                    Native.GUIRepaint();
                    Check.Equal(expected[i], value, "after " + steps[i] + " ms");
                }
                Check.Equal(0, GUIUtility.hotControl, "the thumb reached the finger: paging ends");
                Release(60, 5);
            }
            finally
            {
                WallClock.UseSystemClock();
                GUITests.Remove(probe);
                Object.DestroyImmediate(skin);
            }
        }

        [Test]
        public void ArrowButtonsStepAndRepeatTheOtherWayOnAReversedRange()
        {
            GUISkin skin = ScrollSkin(10);
            float value = 50, left = 0, right = 100;
            DateTime t0 = new DateTime(2026, 1, 1, 12, 0, 0);
            GUIProbe probe = GUITests.Probe("arrows", p => {
                GUI.skin = skin;
                value = GUI.HorizontalScrollbar(new Rect(0, 0, 120, 15), value, 0, left, right);
            });
            try
            {
                WallClock.SetForTesting(t0);
                Press(5, 5);
                Native.GUIRepaint();
                Check.Equal(40f, value, "one step at once");
                int[] steps = { 200, 250, 270, 280, 310 };
                float[] expected = { 40, 30, 30, 20, 10 };
                for (int i = 0; i < steps.Length; i++)
                {
                    WallClock.SetForTesting(t0.AddMilliseconds(steps[i]));
                    Native.GUIRepaint();
                    Check.Equal(expected[i], value, "held " + steps[i] + " ms");
                }
                Release(30, 5);
                left = 100;
                right = 0;
                value = 50;
                WallClock.SetForTesting(t0.AddSeconds(5));
                Press(5, 5);
                Native.GUIRepaint();
                Check.Equal(60f, value, "reversed: the minus arrow counts up");
                Release(5, 5);
                value = 150;
                Native.GUIRepaint();
                Check.Equal(100f, value, "a value outside the range is clamped");
            }
            finally
            {
                WallClock.UseSystemClock();
                GUITests.Remove(probe);
                Object.DestroyImmediate(skin);
            }
        }
    }
}
