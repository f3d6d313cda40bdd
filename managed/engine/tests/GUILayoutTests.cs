// The automatic layout: the tree's passes on hand-made groups, and whole GUI passes through the
// engine's manager (the layout event records, the later events take the rectangles back).
using System;
using System.Collections.Generic;
using System.Reflection;

namespace QuarnEngine.Tests
{
    public class GUILayoutTests
    {
        // The innermost open group of the running pass.
        internal static GUIAutoLayoutGroup CurrentGroup()
        {
            object cache = typeof(GUILayoutUtility).GetField("current", BindingFlags.NonPublic | BindingFlags.Static).GetValue(null);
            return (GUIAutoLayoutGroup)cache.GetType().GetField("topLevel", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(cache);
        }

        static GUIStyle Style(int marginLeft, int marginRight)
        {
            GUIStyle s = new GUIStyle();
            s.stretchWidth = false;
            s.margin.left = marginLeft;
            s.margin.right = marginRight;
            return s;
        }

        static GUIAutoLayoutEntry Entry(float minWidth, float maxWidth, GUIStyle style, params GUIAutoLayoutOption[] options)
        {
            return new GUIAutoLayoutEntry(minWidth, maxWidth, 10, 10, style, options);
        }

        static GUIAutoLayoutGroup Horizontal(params GUIAutoLayoutEntry[] children)
        {
            GUIAutoLayoutGroup g = new GUIAutoLayoutGroup();
            g.vertical = false;
            foreach (GUIAutoLayoutEntry e in children)
                g.AddEntry(e);
            return g;
        }

        static void PlaceAcross(GUIAutoLayoutGroup g, float x, float width)
        {
            g.MeasureWidth();
            g.PlaceHorizontally(x, width);
        }

        [Test]
        public void AnEntryWithoutAStyleTakesTheEmptyOne()
        {
            GUIAutoLayoutEntry[] entries =
            {
                new GUIAutoLayoutEntry(10, 20, 10, 10, null),
                new GUIAutoLayoutEntry(10, 20, 10, 10, null, null),
                new GUIAutoLayoutEntry(10, 20, 10, 10, null, new[] { GUIAutoLayout.Width(15) }),
            };
            foreach (GUIAutoLayoutEntry e in entries)
            {
                Check.True(e.style == GUIStyle.none, "the empty style");
                GUIAutoLayoutGroup g = Horizontal(e);
                PlaceAcross(g, 0, 100);
                Check.True(e.rect.width >= 10, "measured and placed: " + e.rect);
            }
        }

        [Test]
        public void HorizontalGroupsCollapseMarginsStretchAndShareByTheSameFraction()
        {
            // Margins: the larger of two neighbours' margins between them; the outer ones become
            // the empty-style group's own margin.
            GUIAutoLayoutEntry a = Entry(50, 50, Style(4, 4));
            GUIAutoLayoutEntry b = Entry(30, 30, Style(6, 6));
            GUIAutoLayoutGroup g = Horizontal(a, b);
            PlaceAcross(g, 0, 200);
            Check.Equal(86f, g.childMinWidth, "children's width with the gap");
            Check.Equal(4, g.margin.left, "own margin left");
            Check.Equal(6, g.margin.right, "own margin right");
            Check.Equal(new Rect(0, 0, 50, 0), a.rect, "A");
            Check.Equal(new Rect(56, 0, 30, 0), b.rect, "B");

            // A stretching child takes what is left.
            GUIStyle plain = Style(0, 0);
            a = Entry(0, 0, plain, GUIAutoLayout.Width(50));
            b = Entry(20, 20, plain, new GUIAutoLayoutOption(6, 1));  // kind 6: stretch width
            g = Horizontal(a, b);
            PlaceAcross(g, 0, 200);
            Check.Equal(new Rect(0, 0, 50, 0), a.rect, "fixed A");
            Check.Equal(new Rect(50, 0, 150, 0), b.rect, "stretching B");

            // Without stretch both get the same fraction of their range, rounded halves to even.
            a = Entry(10, 30, plain);
            b = Entry(10, 50, plain);
            g = Horizontal(a, b);
            PlaceAcross(g, 0, 60);
            Check.Equal(new Rect(0, 0, 23, 0), a.rect, "A at two thirds");
            Check.Equal(new Rect(23, 0, 37, 0), b.rect, "B at two thirds");

            // A vertical group clamps a child that does not stretch and does not round.
            a = Entry(10, 30.5f, plain);
            b = Entry(10, 30.5f, GUIStyle.none);
            GUIAutoLayoutGroup v = new GUIAutoLayoutGroup();
            v.AddEntry(a);
            v.AddEntry(b);
            PlaceAcross(v, 0, 100);
            Check.Equal(30.5f, a.rect.width, "clamped to its maximum");
            Check.Equal(100f, b.rect.width, "a stretching child takes the group's width");

            // No children: the padding, and the child sums as they were.
            GUIAutoLayoutGroup empty = new GUIAutoLayoutGroup();
            empty.MeasureWidth();
            Check.Equal(0f, empty.maxWidth, "empty group");
            Check.Equal(100f, empty.childMinWidth, "child sums untouched");
            Check.Equal(100, empty.stretchCountX, "stretch count untouched");
        }

        [Test]
        public void TheOrderOfOptionsDecidesWhichLimitGivesWay()
        {
            GUIAutoLayoutOption min = new GUIAutoLayoutOption(2, 100f);  // kind 2: minimum width
            GUIAutoLayoutOption max = GUIAutoLayout.MaxWidth(50);
            GUIAutoLayoutEntry e = Entry(0, 0, GUIStyle.none, min, max);
            Check.Equal(50f, e.minWidth, "the later maximum lowers the minimum");
            Check.Equal(50f, e.maxWidth, "maximum");
            e = Entry(0, 0, GUIStyle.none, max, min);
            Check.Equal(100f, e.maxWidth, "the later minimum raises the maximum");
            Check.Equal(0, e.stretchWidth, "a maximum ends the stretch");
            e = Entry(5, 5, GUIStyle.none, null);
            Check.Equal(5f, e.maxWidth, "no options change nothing");
            Check.Throws<InvalidCastException>(() => Entry(0, 0, GUIStyle.none, new GUIAutoLayoutOption(0, 3)),  // kind 0: fixed width
                                               "an int where a float belongs");
        }

        [Test]
        public void AScrollGroupPlacesItsContentAtTheContentsWidth()
        {
            GUIAutoLayoutScrollGroup s = new GUIAutoLayoutScrollGroup();
            GUIAutoLayoutEntry content = Entry(500, 500, Style(0, 0));
            s.AddEntry(content);
            s.MeasureWidth();
            Check.Equal(32f, s.minWidth, "the group itself may shrink to 32");
            s.PlaceHorizontally(0, 200);
            Check.Equal(200f, s.rect.width, "the group keeps the width it is given");
            Check.Equal(500f, s.clientWidth, "the client area is the content's");
            Check.Equal(500f, content.rect.width, "the content is placed at its width");
            Check.True(s.needsHorizontalScrollbar, "it needs a horizontal bar");
            // Without scrollbar styles a bar takes no room (and the height passes run).
            s.MeasureHeight();
            s.PlaceVertically(0, 50);
            Check.Equal(50f, s.rect.height, "height given");
        }

        [Test]
        public void AWordWrapEntryTakesItsHeightFromTheWidthUnlessFixed()
        {
            GUIStyle style = new GUIStyle();
            GUIContent content = new GUIContent("some words to wrap around");
            GUIAutoLayoutWordWrapEntry fixedHeight = new GUIAutoLayoutWordWrapEntry(style, content, new[] { GUIAutoLayout.Height(30) });
            fixedHeight.MeasureWidth();
            fixedHeight.PlaceHorizontally(0, 40);
            fixedHeight.MeasureHeight();
            Check.Equal(30f, fixedHeight.minHeight, "fixed minimum");
            Check.Equal(30f, fixedHeight.maxHeight, "fixed maximum");
            GUIAutoLayoutWordWrapEntry free = new GUIAutoLayoutWordWrapEntry(style, content, null);
            free.MeasureWidth();
            free.PlaceHorizontally(0, 40);
            free.MeasureHeight();
            Check.Equal(style.CalcHeight(content, 40), free.minHeight, "the style's height at the placed width");
        }

        [Test]
        public void OnlyLayoutGroupTypesAreCreated()
        {
            Check.Throws<ArgumentException>(() => GUILayoutUtility.CreateGroupOfType(typeof(GUIAutoLayoutEntry)), "an entry is no group");
            Check.True(GUILayoutUtility.CreateGroupOfType(typeof(GUIAutoLayoutScrollGroup)) is GUIAutoLayoutScrollGroup, "a derived group");
        }

        [Test]
        public void MoreControlsAfterTheLayoutEventThanDuringItRaise()
        {
            GUIStyle style = new GUIStyle();
            Exception caught = null;
            List<Rect> layoutRects = new List<Rect>();
            int mode = 0;
            GUIProbe probe = GUITests.Probe("three then four", p => {
                bool layout = Event.current.type == EventType.Layout;
                try
                {
                    if (mode == 0)
                        for (int i = 0; i < (layout ? 3 : 4); i++)
                        {
                            Rect r = GUILayoutUtility.GetRect(20, 10, style);
                            if (layout)
                                layoutRects.Add(r);
                        }
                    else if (mode == 1)
                    {
                        // A control in the layout event, a group in its place afterwards.
                        if (layout)
                            GUILayoutUtility.GetRect(20, 10, style);
                        else
                            GUIAutoLayout.BeginHorizontal();
                    }
                    else if (!layout)
                        GUIAutoLayout.EndHorizontal();
                }
                catch (Exception e)
                {
                    caught = e;
                }
            });
            try
            {
                Native.GUIRepaint();
                Check.True(caught is ArgumentException, "the fourth request raises: " + caught);
                Check.Equal(new Rect(0, 0, 1, 1), layoutRects[0], "the layout event's answer");
                caught = null;
                mode = 1;
                Native.GUIRepaint();
                Check.True(caught is ArgumentException, "a group where a control was declared raises: " + caught);
                caught = null;
                mode = 2;
                Native.GUIRepaint();
                Check.True(caught is InvalidOperationException, "ending a group never begun empties the stack: " + caught);
            }
            finally
            {
                GUITests.Remove(probe);
            }
        }

        [Test]
        public void EachBehaviourAndEachWindowKeepsItsOwnTree()
        {
            GUIStyle style = new GUIStyle();
            style.stretchWidth = false;
            Rect first = new Rect(), second = new Rect();
            GUIProbe a = GUITests.Probe("one control", p => {
                Rect r = GUILayoutUtility.GetRect(40, 10, style);
                if (Event.current.type == EventType.Repaint)
                    first = r;
            });
            GUIProbe b = GUITests.Probe("two controls", p => {
                GUILayoutUtility.GetRect(70, 30, style);
                Rect r = GUILayoutUtility.GetRect(50, 20, style);
                if (Event.current.type == EventType.Repaint)
                    second = r;
            });
            try
            {
                Native.GUIRepaint();
                Check.Equal(new Rect(0, 0, 40, 10), first, "the first behaviour's control");
                Check.Equal(new Rect(0, 30, 50, 20), second, "the second behaviour's second control");
                MethodInfo select = typeof(GUILayoutUtility).GetMethod("SelectLayoutCache", BindingFlags.NonPublic | BindingFlags.Static);
                int id = a.GetInstanceID();
                object own = select.Invoke(null, new object[] { id, false });
                object window = select.Invoke(null, new object[] { id, true });
                Check.True(own != window, "a window numbered like the instance has its own cache");
                Check.True(own == select.Invoke(null, new object[] { id, false }), "the same cache again");
            }
            finally
            {
                GUITests.Remove(a, b);
            }
        }

        [Test]
        public void SpacesAreasAndTheScreenBoundTheTree()
        {
            GUIStyle style = new GUIStyle();
            style.stretchWidth = false;
            GUIAutoLayoutEntry space = null;
            Rect afterSpace = new Rect(), area = new Rect(), root = new Rect();
            bool vertical = true;
            float rootMax = 0;
            int width = 0;
            GUIProbe probe = GUITests.Probe("space and area", p => {
                bool repaint = Event.current.type == EventType.Repaint;
                GUIAutoLayout.BeginVertical();
                GUIAutoLayout.Space(10);
                Rect r = GUILayoutUtility.GetRect(20, 5, style);
                if (repaint)
                {
                    space = CurrentGroup().entries[0];
                    afterSpace = r;
                }
                GUIAutoLayout.EndVertical();
                GUILayoutUtility.GetRect(width, 5, style);
                if (repaint)
                {
                    root = CurrentGroup().rect;
                    rootMax = CurrentGroup().maxWidth;
                    vertical = CurrentGroup().vertical;
                }
                GUIAutoLayout.BeginArea(new Rect(20, 30, 200, 100));
                GUILayoutUtility.GetRect(500, 400, style);
                if (repaint)
                    area = CurrentGroup().rect;
                GUIAutoLayout.EndArea();
            });
            try
            {
                width = Screen.width + 100;
                Native.GUIRepaint();
                Check.Equal(new Rect(0, 0, 0, 10), space.rect, "a space in a vertical group is 0 x 10");
                Check.Equal(10f, space.minHeight, "with a fixed height");
                Check.Equal(10f, afterSpace.y, "the next control below it");
                Check.True(vertical, "the top-level group is vertical");
                Check.Equal((float)Screen.width, root.width, "a top-level group wider than the screen: the screen's width");
                Check.Equal(new Rect(20, 30, 200, 100), area, "the area keeps its rectangle whatever its content");
                width = 60;
                Native.GUIRepaint();
                Check.Equal(rootMax, root.width, "a narrower one: its maximum width");
            }
            finally
            {
                GUITests.Remove(probe);
            }
        }

        // A box takes a control ID: a horizontal group draws one for a content alone, a vertical
        // group only for a style.
        [Test]
        public void HorizontalGroupsBoxAContentVerticalGroupsOnlyAStyle()
        {
            GUIContent title = new GUIContent("x");
            int horizontalIDs = -1, verticalIDs = -1;
            GUIProbe probe = GUITests.Probe("boxes", p => {
                int a = GUIUtility.GetControlID(77, FocusType.Passive);
                GUIAutoLayout.BeginHorizontal(title, GUIStyle.none);
                GUIAutoLayout.EndHorizontal();
                int b = GUIUtility.GetControlID(77, FocusType.Passive);
                GUIAutoLayout.BeginVertical(title, GUIStyle.none);
                GUIAutoLayout.EndVertical();
                int c = GUIUtility.GetControlID(77, FocusType.Passive);
                if (Event.current.type == EventType.Layout)
                {
                    horizontalIDs = b - a - 1;
                    verticalIDs = c - b - 1;
                }
            });
            try
            {
                Native.GUIRepaint();
                Check.Equal(1, horizontalIDs, "the horizontal group's box");
                Check.Equal(0, verticalIDs, "no box for the vertical group with the empty style");
            }
            finally
            {
                GUITests.Remove(probe);
            }
        }

        // A window's function lays out in the window's own tree: the window's style pads it and
        // the window's size bounds it.
        [Test]
        public void AWindowLaysItsControlsOutInsideItsPadding()
        {
            GUIStyle windowStyle = new GUIStyle();
            windowStyle.padding.left = 5;
            windowStyle.padding.right = 5;
            windowStyle.padding.top = 15;
            windowStyle.padding.bottom = 5;
            GUIStyle style = new GUIStyle();
            GUIStyle fixedWidth = new GUIStyle();
            fixedWidth.stretchWidth = false;
            Rect inner = new Rect(), wide = new Rect();
            GUI.WindowFunction fn = id => {
                Rect a = GUILayoutUtility.GetRect(30, 10, fixedWidth);
                Rect b = GUILayoutUtility.GetRect(30, 10, style);
                if (Event.current.type == EventType.Repaint)
                {
                    inner = a;
                    wide = b;
                }
            };
            GUIProbe probe = GUITests.Probe("window layout", p => GUI.Window(6, new Rect(40, 50, 100, 80), fn, "W", windowStyle));
            try
            {
                Native.GUIRepaint();
                Check.Equal(new Rect(5, 15, 30, 10), inner, "inside the padding, in window coordinates");
                Check.Equal(new Rect(5, 25, 90, 10), wide, "a stretching control takes the window's width less the padding");
            }
            finally
            {
                GUITests.Remove(probe);
            }
        }

        // The window mode of a window's tree: nothing in the API sets the flag, so the test does.
        [Test]
        public void AWindowTreeInWindowModeMovesItsWindowToWhatItPlaced()
        {
            Rect returned = new Rect();
            GUIStyle style = new GUIStyle();
            GUI.WindowFunction fn = id => {
                GUILayoutUtility.GetRect(10, 10, style);
                if (Event.current.type == EventType.Layout)
                {
                    GUIAutoLayoutGroup g = CurrentGroup();
                    g.isWindow = true;
                    g.minWidth = g.maxWidth = 60;
                }
            };
            GUIProbe probe = GUITests.Probe("window mode", p => { returned = GUI.Window(5, new Rect(10, 20, 120, 80), fn, "W", GUIStyle.none); });
            try
            {
                Native.GUIRepaint();
                Native.GUIRepaint();
                Check.Equal(new Rect(10, 20, 60, 80), returned, "the window took the placed rectangle");
            }
            finally
            {
                GUITests.Remove(probe);
            }
        }
    }
}
