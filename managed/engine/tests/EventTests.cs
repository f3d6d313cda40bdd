// Event: the GUI's input record, its key strings, equality and the type filters of the pass.
using System;

namespace QuarnEngine.Tests
{
    public class EventTests
    {
        [Test]
        public void KeyStringsBecomeKeyDownEvents()
        {
            // key string, key code, character, modifiers
            object[][] cases = {
                new object[] { "&^%#a", KeyCode.A, '\0', EventModifiers.Alt | EventModifiers.Control | EventModifiers.Command | EventModifiers.Shift },
                new object[] { "a", KeyCode.A, 'a', EventModifiers.None },
                new object[] { "A", KeyCode.A, 'a', EventModifiers.None },
                new object[] { "", KeyCode.None, '\0', EventModifiers.None },
                new object[] { "return", KeyCode.Return, '\n', EventModifiers.None },
                new object[] { "#up", KeyCode.UpArrow, '\0', EventModifiers.Shift | EventModifiers.FunctionKey },
                new object[] { "[5]", KeyCode.Keypad5, '5', EventModifiers.None },
                new object[] { "enter", KeyCode.KeypadEnter, '\n', EventModifiers.None },
                new object[] { "page up", KeyCode.PageUp, '\0', EventModifiers.FunctionKey },
                new object[] { "pgdown", KeyCode.PageDown, '\0', EventModifiers.FunctionKey },
                new object[] { "F15", KeyCode.F15, '\0', EventModifiers.FunctionKey },
                new object[] { "space", KeyCode.Space, ' ', EventModifiers.None },
                new object[] { "escape", KeyCode.Escape, '\0', EventModifiers.None },
                new object[] { "backquote", KeyCode.BackQuote, '\0', EventModifiers.None },
            };
            foreach (object[] c in cases)
            {
                string key = (string)c[0];
                Event e = null;
                CapturedLog log = CapturedLog.Of(() => e = Event.KeyboardEvent(key));
                Check.Equal(0, log.Texts.Length, "nothing logged for '" + key + "'");
                Check.Equal(EventType.KeyDown, e.type, "type of '" + key + "'");
                Check.Equal(c[1], e.keyCode, "key code of '" + key + "'");
                Check.Equal(c[2], e.character, "character of '" + key + "'");
                Check.Equal(c[3], e.modifiers, "modifiers of '" + key + "'");
            }
            Check.True(Event.KeyboardEvent("left").functionKey, "an arrow is a function key");

            // A dollar sign is no modifier: "$a" is a name, and no key has it.
            Event unknown = null;
            CapturedLog bad = CapturedLog.Of(() => unknown = Event.KeyboardEvent("$a"));
            Check.True(bad.Only("Unable to find key name that matches '$a'"), "one error naming the key string");
            Check.Equal(KeyCode.None, unknown.keyCode, "no key");
        }

        [Test]
        public void ModifierAccessorsTouchTheirOwnBit()
        {
            Event e = new Event();
            e.numeric = true;
            Check.Equal((EventModifiers)16, e.modifiers, "numeric on 0");
            e.modifiers = (EventModifiers)33;
            e.capsLock = false;
            Check.Equal(EventModifiers.Shift, e.modifiers, "caps lock off on 33");
            Check.True(e.shift && !e.control && !e.alt && !e.command && !e.functionKey, "the other bits");
        }

        [Test]
        public void EqualityByTypeModifiersAndKeyOrPosition()
        {
            Event r1 = new Event(), r2 = new Event();
            r1.type = EventType.Repaint;
            r2.type = EventType.Repaint;
            Check.False(r1.Equals(r2), "two repaints");
            Check.True(r1.Equals(r1), "the same reference");
            Check.False(r1.Equals(null) || r1.Equals("Repaint"), "null and another class");

            Event k1 = Event.KeyboardEvent("#x"), k2 = Event.KeyboardEvent("#x");
            Check.True(k1.Equals(k2), "same key and modifiers");
            Check.Equal(k1.GetHashCode(), k2.GetHashCode(), "their hashes");
            Check.False(k1.Equals(Event.KeyboardEvent("x")), "other modifiers");

            Event m1 = new Event(), m2 = new Event();
            m1.type = EventType.MouseDrag;
            m2.type = EventType.MouseDrag;
            m1.mousePosition = new Vector2(10f, 20f);
            m2.mousePosition = new Vector2(10f + 1e-6f, 20f);
            Check.True(m1.Equals(m2), "positions 1e-6 apart");
        }

        [Test]
        public void FieldsLiveInTheRecordAndCopiesOwnTheirs()
        {
            Event e = new Event();
            Check.Equal(EventType.Ignore, e.rawType, "a new record");
            Check.Equal("", e.commandName, "no command name");
            e.commandName = "Copy";
            e.button = 1;
            e.pressure = 0.5f;
            e.clickCount = 2;
            e.delta = new Vector2(-1f, 2f);
            e.keyCode = (KeyCode)70000;
            Check.Equal((KeyCode)(70000 & 0xFFFF), e.keyCode, "16 bits kept");

            Event copy = new Event(e);
            e.commandName = "Paste";
            Check.Equal("Copy", copy.commandName, "the copy keeps its own text");
            Check.Equal(1, copy.button, "button");
            Check.Bits(0.5f, copy.pressure, "pressure");
            Check.Equal(2, copy.clickCount, "click count");
            Check.Equal(new Vector2(-1f, 2f), copy.delta, "delta");
            Check.Throws<ArgumentException>(() => new Event(null), "copy of null");

            e.Use();
            Check.Equal(EventType.Used, e.rawType, "used");
            Ray ray = e.ray;
            Check.Equal(Vector3.up, ray.origin, "ray origin");
            Check.Equal(Vector3.up, ray.direction, "ray direction");
        }

        [Test]
        public void TheGuiPassFiltersMouseButtonEvents()
        {
            // An enabled pass without pass-through and without a hot control: mouse-button events
            // and the reserved types read as Ignore; the others pass.
            Event e = new Event();
            foreach (EventType t in new EventType[] { EventType.MouseDown, EventType.MouseUp, EventType.Reserved9, EventType.Reserved10 })
            {
                e.type = t;
                Check.Equal(t, e.rawType, "stored " + t);
                Check.Equal(EventType.Ignore, e.type, "filtered " + t);
                Check.Equal(EventType.Ignore, e.GetTypeForControl(5), "filtered for a control " + t);
            }
            foreach (EventType t in new EventType[] { EventType.MouseDrag, EventType.KeyDown, EventType.Repaint, EventType.Layout })
            {
                e.type = t;
                Check.Equal(t, e.type, "passes " + t);
            }
            e.type = EventType.Repaint;
            Check.Equal("Event: Repaint", e.ToString(), "text of a plain event");
        }

        [Test]
        public void TypeFiltersFollowTheGuiPassState()
        {
            const EventType I = EventType.Ignore;
            // enabled, mouse inside the clip, hot control, keyboard control, stored type, type, type for control 7
            object[][] cases = {
                // A disabled pass lets only repaint, layout and used through.
                new object[] { false, false, 0, 0, EventType.Repaint, EventType.Repaint, EventType.Repaint },
                new object[] { false, false, 0, 0, EventType.Used, EventType.Used, EventType.Used },
                new object[] { false, true, 0, 0, EventType.KeyDown, I, I },
                new object[] { false, false, 7, 0, EventType.MouseDrag, I, I },
                new object[] { false, false, 7, 0, EventType.KeyUp, I, I },
                new object[] { false, false, 7, 0, EventType.Layout, EventType.Layout, EventType.Layout },
                // With the mouse inside the clip, mouse events pass.
                new object[] { true, true, 0, 0, EventType.MouseDown, EventType.MouseDown, EventType.MouseDown },
                new object[] { true, true, 3, 0, EventType.MouseUp, EventType.MouseUp, EventType.MouseUp },
                // With a hot control: mouse events only for it, keys for it or the keyboard control.
                new object[] { true, false, 7, 0, EventType.MouseDown, I, EventType.MouseDown },
                new object[] { true, false, 3, 0, EventType.MouseDrag, EventType.MouseDrag, I },
                new object[] { true, false, 3, 7, EventType.KeyDown, EventType.KeyDown, EventType.KeyDown },
                new object[] { true, false, 3, 0, EventType.ScrollWheel, EventType.ScrollWheel, I },
                new object[] { true, false, 3, 0, EventType.Command13, EventType.Command13, EventType.Command13 },
            };
            Event e = new Event();
            try
            {
                foreach (object[] c in cases)
                {
                    string what = "case " + c[0] + "/" + c[1] + "/" + c[2] + "/" + c[3] + " " + c[4];
                    Native.SetGUIState((bool)c[0], (bool)c[1], (int)c[2], (int)c[3]);
                    e.type = (EventType)c[4];
                    Check.Equal(c[4], e.rawType, what + " stored");
                    Check.Equal(c[5], e.type, what + " type");
                    Check.Equal(c[6], e.GetTypeForControl(7), what + " for control 7");
                }
            }
            finally
            {
                Native.SetGUIState(true, false, 0, 0);
            }
        }
    }
}
