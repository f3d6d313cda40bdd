// The immediate-mode GUI from scripts: styles, skins and offsets, and whole GUI passes through
// the engine's real manager (events handed to its queue and dispatched, then a repaint).
using System;
using System.Collections.Generic;
using System.Reflection;

namespace QuarnEngine.Tests
{
    // A behaviour whose OnGUI runs the test's code.
    public class GUIProbe : MonoBehaviour
    {
        public Action<GUIProbe> gui;
        public readonly List<EventType> seen = new List<EventType>();

        void OnGUI()
        {
            seen.Add(Event.current.rawType);
            if (gui != null)
                gui(this);
        }
    }

    public class GUITests
    {
        internal static GUIProbe Probe(string name, Action<GUIProbe> gui)
        {
            GameObject go = new GameObject(name);
            GUIProbe probe = go.AddComponent<GUIProbe>();
            probe.gui = gui;
            return probe;
        }

        internal static void Remove(params GUIProbe[] probes)
        {
            foreach (GUIProbe p in probes)
                Object.DestroyImmediate(p.gameObject);
        }

        [Test]
        public void RectOffsetsGrowAndShrinkRectangles()
        {
            RectOffset o = new RectOffset();
            Check.Equal(0, o.horizontal, "a new offset is empty");
            o.left = 2;
            o.right = 3;
            o.top = 4;
            o.bottom = 5;
            Check.Equal(new Rect(8, 6, 105, 59), o.Add(new Rect(10, 10, 100, 50)), "added");
            Check.Equal(new Rect(12, 14, 95, 41), o.Remove(new Rect(10, 10, 100, 50)), "removed");
            Check.Equal(9, o.vertical, "vertical");
            // A style's margin handle is made once and writes through to the style.
            GUIStyle style = new GUIStyle();
            Check.True(object.ReferenceEquals(style.margin, style.margin), "one margin handle");
            style.margin.left = 7;
            Check.Equal(7, style.margin.left, "margin written");
            Check.True(style.stretchWidth && !style.stretchHeight, "a new style stretches in width only");
        }

        [Test]
        public void ACopiedStyleStartsAsItsSourceAndGoesItsOwnWay()
        {
            GUIStyle source = new GUIStyle();
            source.name = "Source";
            source.margin.left = 7;
            source.padding.top = 3;
            source.stretchHeight = true;
            GUIStyle copy = new GUIStyle(source);
            Check.Equal("Source", copy.name, "the name");
            Check.Equal(7, copy.margin.left, "the margin");
            Check.Equal(3, copy.padding.top, "the padding");
            Check.True(copy.stretchHeight, "the stretch");

            copy.name = "Copy";
            copy.margin.left = 1;
            Check.Equal("Source", source.name, "the source keeps its name");
            Check.Equal(7, source.margin.left, "and its margin");
            Check.Throws<NullReferenceException>(() => new GUIStyle(null), "a copy of no style");
        }

        [Test]
        public void StylePartIndicesOutsideTheirRangesRaise()
        {
            GUIStyle style = new GUIStyle();
            MethodInfo states = typeof(GUIStyle).GetMethod("GetStyleStatePtr", BindingFlags.NonPublic | BindingFlags.Instance);
            MethodInfo offsets = typeof(GUIStyle).GetMethod("GetRectOffsetPtr", BindingFlags.NonPublic | BindingFlags.Instance);
            TargetInvocationException e = Check.Throws<TargetInvocationException>(
                () => states.Invoke(style, new object[] { 8 }), "state 8");
            Check.True(e.InnerException is IndexOutOfRangeException, "state 8 is out of range");
            e = Check.Throws<TargetInvocationException>(() => offsets.Invoke(style, new object[] { -1 }), "offset -1");
            Check.True(e.InnerException is IndexOutOfRangeException, "offset -1 is out of range");
            Check.True(states.Invoke(style, new object[] { 7 }) is IntPtr, "state 7 exists");
            // Static style calls take the native pointer: a null one raises.
            MethodInfo lineHeight = typeof(GUIStyle).GetMethod("Internal_GetLineHeight", BindingFlags.NonPublic | BindingFlags.Static);
            e = Check.Throws<TargetInvocationException>(() => lineHeight.Invoke(null, new object[] { IntPtr.Zero }), "null style");
            Check.True(e.InnerException is NullReferenceException, "a null style pointer raises NullReferenceException");
            // Built-in skins outside 0..2 are none.
            MethodInfo builtin = typeof(GUIUtility).GetMethod("Internal_GetBuiltinSkin", BindingFlags.NonPublic | BindingFlags.Static);
            Check.True(builtin.Invoke(null, new object[] { 3 }) == null, "skin 3");
            Check.True(builtin.Invoke(null, new object[] { -1 }) == null, "skin -1");
            Check.True(builtin.Invoke(null, new object[] { 1 }) == null, "skin 1 stays empty");
        }

        [Test]
        public void SkinsFindStylesByNameAndWarnForMissingOnes()
        {
            GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
            try
            {
                Check.True(object.ReferenceEquals(skin.button, skin.FindStyle("BUTTON")), "found ignoring case");
                Check.True(skin.FindStyle("nope") == null, "no such style");
                GUIStyle got = null;
                CapturedLog log = CapturedLog.Of(() => got = skin.GetStyle("nope"));
                Check.Equal(1, log.Texts.Length, "one message");
                Check.Equal(2, log.Types[0], "a warning");
                Check.True(got != null && got.stretchHeight, "the error style stretches in height");
                Check.Equal(2.0f, skin.settings.cursorFlashSpeed, "the default flash speed");
            }
            finally
            {
                Object.DestroyImmediate(skin);
            }
        }

        // Each built-in style is indexed under its property's name, which becomes its own name.
        [Test]
        public void BuiltinStylesAreNamedAfterTheirProperties()
        {
            string[] properties = {
                "box", "button", "toggle", "label", "textField", "textArea", "window", "horizontalSlider",
                "horizontalSliderThumb", "verticalSlider", "verticalSliderThumb", "horizontalScrollbar",
                "horizontalScrollbarThumb", "horizontalScrollbarLeftButton", "horizontalScrollbarRightButton",
                "verticalScrollbar", "verticalScrollbarThumb", "verticalScrollbarUpButton",
                "verticalScrollbarDownButton", "scrollView",
            };
            GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
            try
            {
                skin.FindStyle("box");
                foreach (string property in properties)
                {
                    PropertyInfo info = typeof(GUISkin).GetProperty(property, BindingFlags.Public | BindingFlags.Instance);
                    Check.True(info != null, "a property " + property);
                    GUIStyle style = (GUIStyle)info.GetValue(skin, null);
                    Check.Equal(property, style.name, "the name of " + property);
                    Check.True(object.ReferenceEquals(style, skin.FindStyle(property)), "found as " + property);
                }
                List<string> indexed = new List<string>();
                foreach (GUIStyle style in skin)
                    indexed.Add(style.name);
                indexed.Sort(StringComparer.Ordinal);
                string[] expected = (string[])properties.Clone();
                Array.Sort(expected, StringComparer.Ordinal);
                Check.Equal(string.Join(" ", expected), string.Join(" ", indexed.ToArray()), "the index's names");
            }
            finally
            {
                Object.DestroyImmediate(skin);
            }
        }

        [Test]
        public void ScaledTexturesFitTheirRectangles()
        {
            Rect screen, source;
            Check.True(GUI.CalculateScaledTextureRects(new Rect(0, 0, 100, 100), ScaleMode.ScaleToFit, 2f, out screen, out source), "fit");
            Check.Equal(new Rect(0, 25, 100, 50), screen, "fitted");
            GUI.CalculateScaledTextureRects(new Rect(0, 0, 100, 100), ScaleMode.ScaleAndCrop, 2f, out screen, out source);
            Check.Equal(new Rect(0.25f, 0, 0.5f, 1), source, "cropped");
            Check.False(GUI.CalculateScaledTextureRects(new Rect(0, 0, 1, 1), (ScaleMode)7, 1f, out screen, out source), "unknown mode");
        }

        [Test]
        public void ControlIDsFollowTheOrderOfRequests()
        {
            List<int> ids = new List<int>();
            GUIProbe probe = Probe("ids", p => {
                ids.Add(GUIUtility.GetControlID(55, FocusType.Passive));
                ids.Add(GUIUtility.GetControlID(55, FocusType.Passive));
                if (Event.current.type == EventType.KeyUp)
                {
                    Event.current.Use();
                    ids.Add(GUIUtility.GetControlID(55, FocusType.Passive));
                }
            });
            try
            {
                Native.SendGUIEvent((int)EventType.KeyDown, 0, 0, 'a', 0);
                // Layout, then the key down: the same two IDs in both.
                Check.Equal(4, ids.Count, "two passes");
                Check.True(ids[0] != ids[1], "a hint twice gives two IDs");
                Check.Equal(ids[0], ids[2], "the same first ID in the next pass");
                Check.Equal(ids[1], ids[3], "the same second ID in the next pass");
                ids.Clear();
                Native.SendGUIEvent((int)EventType.KeyUp, 0, 0, 0, 0);
                Check.Equal(-1, ids[ids.Count - 1], "a used event gives -1");
            }
            finally
            {
                Remove(probe);
            }
        }

        [Test]
        public void StateObjectsAreKeptPerControlAndQueriedByType()
        {
            const int id = 987654321;  // far past the IDs the other tests take
            Check.True(GUIUtility.QueryStateObject(typeof(TextEditor), id) == null, "an ID with no state object: none");
            TextEditor e = (TextEditor)GUIUtility.GetStateObject(typeof(TextEditor), id);
            Check.True(GUIUtility.QueryStateObject(typeof(TextEditor), id) == e, "the kept one");
            Check.True(GUIUtility.QueryStateObject(typeof(GUIStyle), id) == null, "of another type: none");
        }

        // A behaviour's control-ID table lives as long as the behaviour, however the behaviour goes:
        // its game object destroyed at once, the behaviour alone, or a destruction at the end of
        // the frame.
        [Test]
        public void ADestroyedBehaviourTakesItsControlIDTableWithIt()
        {
            var ways = new KeyValuePair<string, Action<GUIProbe>>[] {
                new KeyValuePair<string, Action<GUIProbe>>("game object destroyed", p => Object.DestroyImmediate(p.gameObject)),
                new KeyValuePair<string, Action<GUIProbe>>("behaviour destroyed", p => {
                    GameObject go = p.gameObject;
                    Object.DestroyImmediate(p);
                    Object.DestroyImmediate(go);
                }),
                new KeyValuePair<string, Action<GUIProbe>>("destroyed at the frame's end", p => {
                    Object.Destroy(p.gameObject);
                    Native.RunDelayedCalls();
                }),
            };
            foreach (var way in ways)
            {
                int before = Native.LiveControlIDTables();
                GUIProbe probe = Probe(way.Key, p => {
                    GUIUtility.GetControlID(31, FocusType.Keyboard);
                    GUIUtility.GetControlID(32, FocusType.Passive);
                });
                try
                {
                    Native.SendGUIEvent((int)EventType.KeyDown, 0, 0, 'a', 0);
                    Check.Equal(before + 1, Native.LiveControlIDTables(), way.Key + ": OnGUI made the behaviour's table");
                }
                finally
                {
                    way.Value(probe);
                }
                Check.Equal(before, Native.LiveControlIDTables(), way.Key + ": the table is gone with the behaviour");
            }
        }

        [Test]
        public void AnUnusedMouseDownClearsTheKeyboardFocus()
        {
            int focused = -1;
            GUIProbe probe = Probe("focus", p => {
                if (Event.current.type == EventType.KeyDown)
                    GUIUtility.keyboardControl = 9;
                focused = GUIUtility.keyboardControl;
            });
            try
            {
                Native.SendGUIEvent((int)EventType.KeyDown, 0, 0, 'a', 0);
                Native.SendGUIEvent((int)EventType.KeyUp, 0, 0, 0, 0);
                Check.Equal(9, focused, "focus kept between events");
                Native.SendGUIEvent((int)EventType.MouseDown, 5, 5, 0, 0);
                Native.SendGUIEvent((int)EventType.MouseUp, 5, 5, 0, 0);
                Check.Equal(0, focused, "cleared by the unused mouse down");
            }
            finally
            {
                Remove(probe);
            }
        }

        [Test]
        public void ADisabledGUIWithNothingHotSeesOnlyLayoutRepaintAndUsed()
        {
            List<EventType> filtered = new List<EventType>();
            GUIProbe probe = Probe("disabled", p => {
                GUI.enabled = false;
                filtered.Add(Event.current.type);
            });
            try
            {
                foreach (EventType t in new EventType[] { EventType.MouseDown, EventType.MouseUp, EventType.MouseDrag,
                                                           EventType.KeyDown, EventType.KeyUp, EventType.ScrollWheel })
                    Native.SendGUIEvent((int)t, 1, 1, 0, 0);
                Native.GUIRepaint();
                foreach (EventType t in filtered)
                    Check.True(t == EventType.Layout || t == EventType.Repaint || t == EventType.Used || t == EventType.Ignore,
                               "only layout, repaint and used pass: " + t);
                Check.True(filtered.Contains(EventType.Repaint), "the repaint passes");
            }
            finally
            {
                Remove(probe);
            }
        }

        [Test]
        public void AThrowingOnGUIEndsOnlyItselfAndExitGUILogsNothing()
        {
            int secondRuns = 0;
            GUIProbe first = Probe("thrower", p => { throw new InvalidOperationException("gui failed"); });
            GUIProbe second = Probe("second", p => secondRuns++);
            try
            {
                CapturedLog log = CapturedLog.Of(() => Native.GUIRepaint());
                Check.Equal(2, secondRuns, "the second behaviour ran layout and repaint");
                int exceptions = 0;
                foreach (string text in log.Texts)
                    if (text.Contains("gui failed"))
                        exceptions++;
                Check.Equal(2, exceptions, "the exception is logged once per pass");
                first.gui = p => GUIUtility.ExitGUI();
                log = CapturedLog.Of(() => Native.GUIRepaint());
                Check.Equal(0, log.Texts.Length, "ExitGUI logs nothing");
            }
            finally
            {
                Remove(first, second);
            }
        }

        [Test]
        public void WhileARequestIsPendingOnlyTheDialogRuns()
        {
            int runs = 0;
            GUIProbe probe = Probe("behind the dialog", p => runs++);
            try
            {
                Application.RequestUserAuthorization((UserAuthorization)4);
                Native.GUIRepaint();
                Check.Equal(0, runs, "the behaviour is left out while the request is pending");
                Application.ReplyToUserAuthorizationRequest(false);
                Native.GUIRepaint();
                Check.Equal(2, runs, "layout and repaint once the request is answered");
            }
            finally
            {
                Native.ResetUserAuthorization();
                Remove(probe);
            }
        }

        [Test]
        public void AButtonClicksOnReleaseInsideOnly()
        {
            int clicks = 0;
            GUIStyle style = new GUIStyle();
            GUIProbe probe = Probe("button", p => {
                if (GUI.Button(new Rect(10, 50, 120, 40), "Tap me", style))
                    clicks++;
            });
            try
            {
                Native.SendGUIEvent((int)EventType.MouseDown, 20, 60, 0, 0);
                Native.SendGUIEvent((int)EventType.MouseUp, 20, 60, 0, 0);
                Check.Equal(1, clicks, "one click");
                Native.SendGUIEvent((int)EventType.MouseDown, 20, 60, 0, 0);
                Native.SendGUIEvent((int)EventType.MouseDrag, 300, 200, 0, 0);
                Native.SendGUIEvent((int)EventType.MouseUp, 300, 200, 0, 0);
                Check.Equal(1, clicks, "no click when released outside");
                Check.Equal(0, GUIUtility.hotControl, "nothing hot afterwards");
            }
            finally
            {
                Remove(probe);
            }
        }

        // Five items in two columns: three rows of 100 x 20 in a 200 x 60 grid.
        [Test]
        public void ASelectionGridTakesTheElementUnderOrNearestTheRelease()
        {
            int result = -2;
            string[] items = { "a", "b", "c", "d", "e" };
            GUIStyle style = new GUIStyle();
            GUIProbe probe = Probe("grid", p => {
                // The layout pass comes first: the last answer is the event's own.
                result = GUI.SelectionGrid(new Rect(0, 0, 200, 60), 0, items, 2, style);
            });
            try
            {
                Native.SendGUIEvent((int)EventType.MouseDown, 150, 45, 0, 0);
                Native.SendGUIEvent((int)EventType.MouseUp, 150, 45, 0, 0);
                Check.Equal(3, result, "below item 3 and right of item 4: item 3 is nearer");
                Native.SendGUIEvent((int)EventType.MouseDown, 150, 5, 0, 0);
                Native.SendGUIEvent((int)EventType.MouseUp, 500, 5, 0, 0);
                Check.Equal(1, result, "released outside every element: the nearest");
                Native.SendGUIEvent((int)EventType.MouseDown, 100, 10, 0, 0);
                Native.SendGUIEvent((int)EventType.MouseUp, 100, 10, 0, 0);
                Check.Equal(1, result, "x 100 is the second column's first pixel");
                Check.Equal(0, GUIUtility.hotControl, "nothing hot afterwards");
            }
            finally
            {
                Remove(probe);
            }
        }

        [Test]
        public void ToolbarsAndGridsRefuseEmptyOrColumnlessInput()
        {
            int plain = -2, columnless = -2;
            GUIStyle style = new GUIStyle();
            GUIProbe probe = Probe("refusals", p => {
                plain = GUI.Toolbar(new Rect(0, 0, 90, 20), 3, new string[0], style);
                columnless = GUI.SelectionGrid(new Rect(0, 0, 90, 20), 2, new[] { "x" }, 0, style);
            });
            try
            {
                CapturedLog log = CapturedLog.Of(() => Native.GUIRepaint());
                Check.Equal(3, plain, "no contents: the selection as it was");
                Check.Equal(2, columnless, "no columns: the selection as it was");
                Check.True(Array.Exists(log.Texts, t => t.Contains("zero or less elements")), "with a warning");
            }
            finally
            {
                Remove(probe);
            }
        }
    }
}
