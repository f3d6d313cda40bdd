// The on-screen keyboard handle over our keyboard, the text editor's operations, and text,
// password and area fields in whole GUI passes with typed keyboard text.
using System;

namespace QuarnEngine.Tests
{
    public class TouchScreenKeyboardTests
    {
        [Test]
        public void OpenKeepsItsFlagsAndDestroyEndsTheHandle()
        {
            Native.ResetKeyboard();
            TouchScreenKeyboard k = TouchScreenKeyboard.Open("t", TouchKeyboardLayout.Default, true);
            Check.Equal("01000|", Native.TouchKeyboardRecord(k), "type 0, flags 1 0 0 0, no placeholder");
            Check.Equal("t", k.text, "the initial text");
            Check.True(k.active, "shown");
            Check.False(k.done, "not done");
            TouchScreenKeyboard s = TouchScreenKeyboard.Open("p", TouchKeyboardLayout.EmailAddress, false, true, true, true, "ph");
            Check.Equal("70111|ph", Native.TouchKeyboardRecord(s), "every flag and the placeholder");
            s.Destroy();
            Check.Equal("", s.text, "no text after Destroy");
            Check.False(s.active, "not active after Destroy");
            Check.False(s.done, "not done after Destroy");
            s.active = true;
            s.Destroy();
            Check.Equal("", Native.TouchKeyboardRecord(s), "no record");
            Check.Throws<NullReferenceException>(() => { TouchScreenKeyboard n = null; n.Destroy(); }, "a null handle");
            k.Destroy();
            Native.ResetKeyboard();
        }

        [Test]
        public void TypingEndsWithReturnAndEscapeGivesBackTheInitialText()
        {
            Native.ResetKeyboard();
            TouchScreenKeyboard k = TouchScreenKeyboard.Open("Hi", TouchKeyboardLayout.Default, true);
            Native.KeyboardType("Quarn\u00e9");
            Native.KeyboardKey("Backspace");
            Check.Equal("HiQuarn", k.text, "typed, one character removed");
            Native.KeyboardKey("Return");
            Check.True(k.done && !k.active, "Return ends a single-line input");
            k.active = true;
            Check.Equal("", k.text, "shown again with an empty text");
            k.text = "set";
            Check.Equal("set", k.text, "set text");
            Native.KeyboardTypeBytes(new byte[] { 0x61, 0xff, 0xc3 });
            Check.Equal("seta\ufffd\ufffd", k.text, "bad UTF-8 reaches the script as replacement characters");
            k.text = "set";
            Native.KeyboardType("x");
            Native.KeyboardKey("Escape");
            Check.Equal("", k.text, "Escape: the text it was shown with");
            k.Destroy();

            TouchScreenKeyboard.hideInput = true;
            TouchScreenKeyboard pad = TouchScreenKeyboard.Open("", TouchKeyboardLayout.NumberPad, true);
            Check.False(Native.KeyboardIsInputHidden(), "a number pad keeps its input");
            TouchScreenKeyboard area = TouchScreenKeyboard.Open("", TouchKeyboardLayout.Default, true, true, false);
            Check.False(Native.KeyboardIsInputHidden(), "a multi-line input keeps its input");
            Check.False(pad.done, "one keyboard: the new input ended the old, which starts again not done");
            TouchScreenKeyboard.hideInput = false;
            pad.Destroy();
            area.Destroy();
            Native.ResetKeyboard();
        }
    }

    public class TextEditorTests
    {
        static TextEditor Editor(string text)
        {
            TextEditor e = new TextEditor();
            e.content.text = text;
            return e;
        }

        [Test]
        public void WordBoundariesOfTheTwoModels()
        {
            TextEditor e = Editor("ab  cd");
            Check.Equal(4, e.FindNextWordStartByClass(0), "over the word and its spaces");
            Check.Equal(4, e.FindPreviousWordStartByClass(6), "back to the word start");
            Check.Equal(0, e.FindPreviousWordStartByClass(4), "back over the spaces");
            Check.Equal(3, Editor("a\tb").FindNextWordStartByClass(1) + 1, "a tab is one step");
            Check.Equal(1, Editor("a\rb").FindNextWordStartByClass(1), "a carriage return stays");

            e = Editor("ab'c dddd");
            e.MoveWordRight();
            Check.Equal(4, e.cursorIndex, "the apostrophe is a word character");
            Check.Equal(5, e.FindNextWordStartByClass(0), "the class search stops after the space");
        }

        [Test]
        public void DeletionAtTheEdges()
        {
            TextEditor e = Editor("ab\ncd");
            e.cursorIndex = e.selectIndex = 3;
            Check.False(e.DeleteLineBack(), "right after a line feed");
            Check.Equal("ab\ncd", e.content.text, "unchanged");
            e.cursorIndex = e.selectIndex = 2;
            Check.True(e.DeleteLineBack(), "no line feed before: from the start");
            Check.Equal("\ncd", e.content.text, "removed up to the cursor");
            Check.Equal(0, e.cursorIndex, "cursor at the start");

            TextEditor empty = Editor("");
            Check.False(empty.Backspace(), "Backspace on empty text");
            Check.False(empty.Delete(), "Delete on empty text");
            empty.SelectCurrentWord();
            Check.Equal(0, empty.selectIndex, "select word on empty text");

            e = Editor("hello");
            e.cursorIndex = 1;
            e.selectIndex = 4;
            Check.False(e.PerformOperation(TextEditor.TextEditOp.Copy), "Copy answers false");
            e.cursorIndex = e.selectIndex = 5;
            Check.True(e.Paste(), "although it copies");
            Check.Equal("helloell", e.content.text, "the copied text pasted at the end");
            e.content.text = "hello";
            e.cursorIndex = 1;
            e.selectIndex = 4;
            e.passwordField = true;
            Check.False(e.Cut(), "no cut in a password field");
            Check.Equal("hello", e.content.text, "nothing cut");
        }

        [Test]
        public void WhatACutTakesPastesBackInAnyField()
        {
            TextEditor e = Editor("hello world");
            e.SelectAll();
            Check.True(e.Cut(), "cut");
            Check.Equal("", e.content.text, "the text went");
            Check.True(e.CanPaste(), "something to paste");
            Check.True(e.Paste(), "and pasted");
            Check.Equal("hello world", e.content.text, "back whole");

            // Another field, through the keys: select all, copy, then paste over a selection.
            TextEditor other = Editor("say: !");
            other.cursorIndex = 5;
            other.selectIndex = 6;
            Check.True(other.HandleKeyEvent(Event.KeyboardEvent("^v")), "bound");
            Check.Equal("say: hello world", other.content.text, "pasted over the selection");
            other.cursorIndex = 0;
            other.selectIndex = 3;
            other.HandleKeyEvent(Event.KeyboardEvent("^c"));
            e.SelectAll();
            Check.True(e.Paste(), "the newer copy");
            Check.Equal("say", e.content.text, "replaces the older");

            TextEditor secret = Editor("pin");
            secret.passwordField = true;
            secret.SelectAll();
            secret.Copy();
            Check.False(secret.Cut(), "no cut in a password field");
            e.SelectAll();
            e.Paste();
            Check.Equal("say", e.content.text, "a password field copies nothing");
        }

        [Test]
        public void KeysMatchWithoutTheCapsLockBitAndKeepTheEvent()
        {
            TextEditor e = Editor("abc");
            e.cursorIndex = e.selectIndex = 1;
            Event key = Event.KeyboardEvent("backspace");
            key.modifiers = key.modifiers | EventModifiers.CapsLock;
            Check.True(e.HandleKeyEvent(key), "bound");
            Check.Equal("bc", e.content.text, "backspace ran");
            Check.True((key.modifiers & EventModifiers.CapsLock) != 0, "the bit stays set");
            Check.False(e.HandleKeyEvent(Event.KeyboardEvent("f5")), "unbound");
            e.cursorIndex = e.selectIndex = 1;
            Check.True(e.HandleKeyEvent(Event.KeyboardEvent("^a")), "group B: select all");
            Check.Equal(0, e.cursorIndex, "from the start");
            Check.Equal(2, e.selectIndex, "to the end");
        }

        [Test]
        public void PixelMovesUseTheStyle()
        {
            int up = -1, upFromSeven = -2, start = -1, end = -1, home = -2, last = -2, length = 0;
            GameObject go = new GameObject("editor geometry");
            GUIProbe probe = go.AddComponent<GUIProbe>();
            probe.gui = p => {
                if (Event.current.type != EventType.Repaint)
                    return;
                GUIStyle style = GUI.skin != null && GUI.skin.textArea != null ? GUI.skin.textArea : new GUIStyle();
                Rect position = new Rect(0, 0, 60, 200);
                TextEditor e = Editor("one two three four five six");
                length = e.content.text.Length;
                e.style = style;
                e.position = position;
                e.cursorIndex = 2;
                e.selectIndex = 7;
                e.MoveUp();
                up = e.cursorIndex;
                TextEditor f = Editor(e.content.text);
                f.style = style;
                f.position = position;
                f.cursorIndex = f.selectIndex = 7;
                f.MoveUp();
                upFromSeven = f.cursorIndex;
                TextEditor g = Editor(e.content.text);
                g.style = style;
                g.position = position;
                start = g.GetGraphicalLineStart(9);
                end = g.GetGraphicalLineEnd(9);
                g.cursorIndex = g.selectIndex = 9;
                g.MoveGraphicalLineStart();
                home = g.cursorIndex;
                g.MoveGraphicalLineEnd();
                last = g.cursorIndex;
            };
            try
            {
                Native.GUIRepaint();
                Check.Equal(upFromSeven, up, "MoveUp from 2..7 starts at 7");
                Check.Equal(start, home, "home reaches the visual line's start");
                Check.Equal(end, last, "end reaches its end");
            }
            finally
            {
                Object.DestroyImmediate(go);
            }
        }
    }

    public class TextFieldTests
    {
        static GUIProbe Probe(string name, Action<GUIProbe> gui)
        {
            GameObject go = new GameObject(name);
            GUIProbe probe = go.AddComponent<GUIProbe>();
            probe.gui = gui;
            return probe;
        }

        static void Tap(float x, float y)
        {
            Native.SendGUIEvent((int)EventType.MouseDown, x, y, 0, 0);
            Native.SendGUIEvent((int)EventType.MouseUp, x, y, 0, 0);
        }

        [Test]
        public void FieldsCutToMaxLengthAndFollowTheKeyboard()
        {
            Native.ResetKeyboard();
            string a = "seven77", b = "Bee";
            int changes = 0;
            GUIStyle style = new GUIStyle();
            GUIProbe probe = Probe("fields", p => {
                a = GUI.TextField(new Rect(0, 0, 100, 20), a, 5, style);
                bool before = GUI.changed;
                b = GUI.TextField(new Rect(0, 40, 100, 20), b, style);
                if (GUI.changed && !before)
                    changes++;
            });
            try
            {
                Native.GUIRepaint();
                Check.Equal("seven", a, "cut to five characters");
                Tap(10, 10);
                int idA = GUIUtility.keyboardControl;
                Tap(10, 50);
                int idB = GUIUtility.keyboardControl;
                Check.True(idA != idB, "B is the keyboard control");
                TextEditor ea = (TextEditor)GUIUtility.QueryStateObject(typeof(TextEditor), idA);
                TextEditor eb = (TextEditor)GUIUtility.QueryStateObject(typeof(TextEditor), idB);
                Check.True(ea.onScreenKeyboard == null, "A's editor has no keyboard");
                Check.True(eb.onScreenKeyboard != null, "B's editor has one");
                Check.Equal("Bee", eb.onScreenKeyboard.text, "opened with B's text");
                Native.KeyboardType("s");
                Native.GUIRepaint();
                Check.Equal("Bees", b, "the repaint takes the keyboard's text");
                Check.Equal(0, changes, "not changed before done");
                Native.KeyboardKey("Return");
                Native.GUIRepaint();
                Check.Equal(1, changes, "changed once when done");
                Check.True(eb.onScreenKeyboard == null, "the keyboard is let go");
            }
            finally
            {
                Probes.Remove(probe);
                Native.ResetKeyboard();
            }
        }

        [Test]
        public void PasswordFieldsDrawTheMaskAndAreasOpenMultiLine()
        {
            Native.ResetKeyboard();
            string password = "secret";
            string area = "x";
            GUIStyle style = new GUIStyle();
            string shownOnRepaint = null, shownOnLayout = null;
            GUIProbe probe = Probe("password", p => {
                if (Event.current.type == EventType.Repaint)
                    shownOnRepaint = GUI.PasswordFieldShownText(password, '*');
                else if (Event.current.type == EventType.Layout)
                    shownOnLayout = GUI.PasswordFieldShownText(password, '*');
                password = GUI.PasswordField(new Rect(0, 0, 100, 20), password, '*', style);
                area = GUI.TextArea(new Rect(0, 40, 100, 60), area, style);
            });
            try
            {
                Native.GUIRepaint();
                Check.Equal("******", shownOnRepaint, "one mask character per character");
                Check.Equal("secret", shownOnLayout, "the password on other events");
                Check.Equal("secret", password, "unchanged without the keyboard");
                Tap(10, 10);
                Check.Equal("secret", password, "unchanged by the tap");
                Check.False(Native.KeyboardIsMultiline(), "a field is single-line");
                Native.KeyboardType("2");
                Native.KeyboardKey("Return");
                Native.GUIRepaint();
                Check.Equal("secret2", password, "the keyboard's new password");
                Tap(10, 50);
                Check.True(Native.KeyboardIsMultiline(), "an area opens a multi-line keyboard");
            }
            finally
            {
                Probes.Remove(probe);
                Native.ResetKeyboard();
            }
        }
    }

    static class Probes
    {
        public static void Remove(GUIProbe probe)
        {
            Object.DestroyImmediate(probe.gameObject);
        }
    }
}
