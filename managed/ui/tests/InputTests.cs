using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    // Writes the input messages its object gets into one shared log, as "name(arg)".
    public class UIInputRecorder : MonoBehaviour
    {
        public static readonly List<string> log = new List<string>();

        public static string Log() { return string.Join(" ", log.ToArray()); }

        void OnPressStateChanged(bool state) { log.Add("press(" + state + ")"); }
        void OnHoverStateChanged(bool state) { log.Add("hover(" + state + ")"); }
        void OnSelectionChanged(bool state) { log.Add("select(" + state + ")"); }
        void OnClicked() { log.Add("click"); }
        void OnDoubleClicked() { log.Add("double"); }
        void OnDragMoved(Vector2 delta) { log.Add("drag(" + delta.x + "," + delta.y + ")"); }
        void OnDropReceived(GameObject from) { log.Add("drop(" + from.name + ")"); }
        void OnTextTyped(string text) { log.Add("text(" + text + ")"); }
        void OnScrollWheel(float delta) { log.Add("scroll(" + delta + ")"); }
        void OnSubmitted(string text) { log.Add("submitted(" + text + ")"); }
        void OnInputTextChanged(UIInputField field) { log.Add("changed(" + field.value + ")"); }
    }

    // A forward target: the submit arrives without its text.
    public class UIForwardTarget : MonoBehaviour
    {
        void OnSubmitted() { UIInputRecorder.log.Add("submitted"); }
        void OnDragMoved(Vector2 delta) { UIInputRecorder.log.Add("drag(" + delta.x + "," + delta.y + ")"); }
        void OnDropReceived(GameObject from) { UIInputRecorder.log.Add("drop(" + from.name + ")"); }
        void OnClicked() { UIInputRecorder.log.Add("click"); }
        void OnDoubleClicked() { UIInputRecorder.log.Add("double"); }
        void OnHoverStateChanged(bool state) { UIInputRecorder.log.Add("hover(" + state + ")"); }
        void OnPressStateChanged(bool state) { UIInputRecorder.log.Add("press(" + state + ")"); }
        void OnSelectionChanged(bool state) { UIInputRecorder.log.Add("select(" + state + ")"); }
        void OnTextTyped(string text) { UIInputRecorder.log.Add("text(" + text + ")"); }
        void OnScrollWheel(float delta) { UIInputRecorder.log.Add("scroll(" + delta + ")"); }
        void OnKeyPressed(KeyCode key) { UIInputRecorder.log.Add("key"); }
    }

    // An event camera with text fields below its root: each field's label is a one-line label of
    // the kit's test font at native size (20), pivot Left, 10 px right of its field.
    public sealed class FieldScene : System.IDisposable
    {
        public readonly UIEventScene events = new UIEventScene("fields", 0f, -1);
        public readonly UITextFont font = TextFixtures.Font();
        public static readonly Color Grey = new Color(0.5f, 0.5f, 0.5f, 1f);

        public FieldScene()
        {
            Native.ResetKeyboard();
            UIInputRecorder.log.Clear();
        }

        // A field whose component is added while its object is inactive, so `setup` runs before
        // the component wakes.
        public T Field<T>(string name, string labelText, int wrapWidth, System.Action<T> setup) where T : UIInputField
        {
            GameObject go = new GameObject(name);
            go.transform.parent = events.root.transform;
            GameObject lg = new GameObject(name + " label");
            lg.transform.parent = go.transform;
            lg.transform.localScale = new Vector3(20f, 20f, 1f);
            UITextLabel label = lg.AddComponent<UITextLabel>();
            label.Pivot = UIPivot.Left;
            lg.transform.localPosition = new Vector3(10f, 0f, 0f);
            label.Font = font;
            label.MaxLines = 1;
            label.WrapWidth = wrapWidth;
            label.Text = labelText;
            label.Color = Grey;
            go.AddComponent<UIInputRecorder>();
            go.SetActive(false);
            T field = go.AddComponent<T>();
            if (setup != null)
                setup(field);
            go.SetActive(true);
            // First use: the field takes its label.
            string first = field.Value;
            return field;
        }

        public UIInputField Field(string name, string labelText, int wrapWidth)
        {
            return Field<UIInputField>(name, labelText, wrapWidth, null);
        }

        public void Dispose()
        {
            UICamera.catchAllObject = null;
            UICamera.SetSelectedTarget(null);
            UICamera.textFieldFocused = false;
            events.Dispose();
            Object.DestroyImmediate(font.gameObject);
            Native.ResetKeyboard();
            UIInputRecorder.log.Clear();
        }
    }

    public class InputFieldTests
    {
        static string Rgba(Color c)
        {
            return TextFixtures.Rgba((Color32)c);
        }

        [Test]
        public void PlaceholderCaretAndColoursFollowTheSelection()
        {
            using (FieldScene s = new FieldScene())
            {
                UIInputField f = s.Field("name", "Name", 200);
                UITextLabel label = f.textLabel;
                Check.Equal("", f.Value, "empty at first");
                Check.True(label != null && label == f.GetComponentInChildren<UITextLabel>(), "the label below is found");
                Check.Equal("Name", f.placeholderText, "the label's text is the placeholder");
                Check.Equal("Name", label.Text, "idle and empty: the placeholder");
                Check.Equal(Rgba(FieldScene.Grey), Rgba(label.Color), "in the placeholder colour");
                Check.False(label.ParseMarkup, "no markup in a field");

                f.IsSelected = true;
                Check.True(UICamera.SelectedTarget == f.gameObject, "selected through the event camera");
                Check.Equal("|", label.Text, "selected: only the caret (the placeholder was not taken as the value)");
                Check.True(label.RevealLastChar, "the caret is shown");
                Check.Equal(Rgba(Color.white), Rgba(label.Color), "in the edit colour");
                Check.True(f.touchKeyboard != null, "the on-screen keyboard opened");
                Check.Equal("00000|", Native.TouchKeyboardRecord(f.touchKeyboard), "default layout, no autocorrection, not secure");
                Check.Equal("", f.touchKeyboard.text, "with the empty value");

                f.IsSelected = false;
                Check.True(UICamera.SelectedTarget == null, "deselected");
                Check.Equal("Name", label.Text, "the placeholder again");
                Check.Equal(Rgba(FieldScene.Grey), Rgba(label.Color), "in its colour");
                Check.True(f.touchKeyboard == null, "the keyboard handle goes with the edit");

                f.PlaceholderText = "Your name";
                Check.Equal("Your name", label.Text, "a new placeholder replaces the shown one");
                f.Value = "Ann";
                Check.Equal("Ann", label.Text, "a value set from code");
                Check.Equal(Rgba(Color.white), Rgba(label.Color), "a value shows in the edit colour");

                UIInputField kept = s.Field<UIInputField>("kept", "Hi", 200, x => x.startWithLabelText = true);
                Check.Equal("Hi", kept.Value, "the label's text is the first value");
                kept.IsSelected = true;
                Check.Equal("Hi|", kept.textLabel.Text, "and is edited");
                Check.Equal("Hi", kept.touchKeyboard.text, "the keyboard starts from it");
            }
        }

        [Test]
        public void AOneLineFieldShowsTheTailThatFitsPinnedAtItsRightEdge()
        {
            using (FieldScene s = new FieldScene())
            {
                UIInputField f = s.Field("tail", "", 40);
                UITextLabel label = f.textLabel;
                f.IsSelected = true;
                Check.Equal(UIPivot.Left, f.savedPivot, "the label's pivot kept");
                Check.Equal(10f, f.savedX, "and its x");
                Native.KeyboardType("AAAAAAA");
                f.Update();
                Check.Equal("AAAAAAA", f.value, "the whole text is the value");
                Check.Equal("AAA|", label.Text, "three A's (11 px each at size 20) and the caret fit in 40 px");
                Check.Equal(UIPivot.Right, label.Pivot, "pinned by its right side");
                Check.Near(50f, label.transform.localPosition.x, 1e-4f, "at savedX + 40");

                f.touchKeyboard.text = "A";
                f.Update();
                Check.Equal("A|", label.Text, "short again: all of it");
                Check.Equal(UIPivot.Left, label.Pivot, "the pivot restored");
                Check.Near(10f, label.transform.localPosition.x, 1e-4f, "and the x");

                f.touchKeyboard.text = "AAAAAAA";
                f.Update();
                f.IsSelected = false;
                Check.Equal("AAAAAAA", label.Text, "after the edit the label shows the value");
                Check.Equal(UIPivot.Left, label.Pivot, "back on its own pivot");
                Check.Near(10f, label.transform.localPosition.x, 1e-4f, "and place");
            }
        }

        [Test]
        public void KeyboardTextPassesTheFilterAndTheLengthLimit()
        {
            using (FieldScene s = new FieldScene())
            {
                UIInputField plain = s.Field<UIInputField>("plain", "", 0, x => x.lengthLimit = 5);
                plain.IsSelected = true;
                Native.KeyboardType("ABABABA");
                plain.Update();
                Check.Equal("ABABA", plain.value, "seven characters under a limit of five leave five");
                Check.Equal("ABABA", plain.touchKeyboard.text, "and the keyboard is told");
                Check.Equal("ABABA|", plain.textLabel.Text, "shown with the caret");

                UIInputField id = s.Field<UIInputField>("id", "", 0, x => x.lengthLimit = 5);
                UICharacterFilter filter = id.gameObject.AddComponent<UICharacterFilter>();
                filter.filterKind = CharacterFilterKind.LowercaseId;
                id.gameObject.SendMessage("Start");
                Check.True(id.charFilter != null, "the filter attached at start");
                id.IsSelected = true;
                Native.KeyboardType("AbC1xyz");
                id.Update();
                Check.Equal("abc1x", id.value, "lower-cased, then cut");
                Check.Equal("abc1x", id.touchKeyboard.text, "written back");
                Native.KeyboardType("-");
                id.Update();
                Check.Equal("abc1x", id.value, "a refused character changes nothing");
            }
        }

        [Test]
        public void APasswordFieldOpensTheSecureKeyboardAndMasksItsText()
        {
            using (FieldScene s = new FieldScene())
            {
                UIInputField f = s.Field<UIInputField>("secret", "Password", 0, x => x.hideCharacters = true);
                UITextLabel label = f.textLabel;
                f.Value = "";
                Check.True(label.Masked, "the label masks from the start");
                f.IsSelected = true;
                Check.Equal("00010|", Native.TouchKeyboardRecord(f.touchKeyboard), "default layout, no autocorrection, single line, secure");
                Native.KeyboardType("ab");
                f.Update();
                Check.Equal("ab", f.value, "the value");
                Check.Equal("**|", label.Text, "one mask per character, then the caret");
                Check.Equal("**|", label.DisplayText, "the caret stays visible");

                UIInputField plain = s.Field("plain", "", 0);
                GameObject catchAll = new GameObject("catch-all");
                catchAll.AddComponent<UIInputRecorder>();
                UICamera.catchAllObject = catchAll;
                UIInputRecorder.log.Clear();
                UICamera.SendEvent(f.gameObject, UIKitNames.TextMessage, "cd");
                Check.Equal("text(cd)", UIInputRecorder.Log(), "typing into a password field reaches it alone");
                Check.Equal("ab", f.value, "typed text does nothing on this platform");
                UICamera.catchAllObject = null;

                f.IsSelected = false;
                Check.Equal("ab", label.Text, "deselected: the value");
                Check.True(label.Masked, "still masked");
                Check.Equal("**", label.DisplayText, "all of it");

                f.IsSelected = true;
                f.touchKeyboard.text = "";
                f.Update();
                f.IsSelected = false;
                Check.False(label.Masked, "empty: the placeholder is not masked");
                Check.Equal("Password", label.DisplayText, "the placeholder shown");

                UICamera.catchAllObject = catchAll;
                plain.IsSelected = true;
                UIInputRecorder.log.Clear();
                UICamera.SendEvent(plain.gameObject, UIKitNames.TextMessage, "ab");
                Check.Equal("text(ab) text(ab)", UIInputRecorder.Log(), "a plain field's typing is copied to the catch-all object");
                Check.Equal("", plain.value, "and changes nothing here");
                Object.DestroyImmediate(catchAll);
            }
        }

        [Test]
        public void KeyboardDoneSubmitsAndALeftFieldStopsReadingTheKeyboard()
        {
            using (FieldScene s = new FieldScene())
            {
                UIInputField a = s.Field("a", "Name", 0);
                UIInputField b = s.Field("b", "", 0);
                GameObject receiver = new GameObject("receiver");
                receiver.AddComponent<UIInputRecorder>();
                a.submitReceiver = receiver;
                List<string> handled = new List<string>();
                a.submitHandler = t => handled.Add(t + (UIInputField.submitting == a ? " from a" : " from ?"));

                a.IsSelected = true;
                Native.KeyboardType("Quarn");
                a.Update();
                Check.Equal("Quarn|", a.textLabel.Text, "typed");
                UIInputRecorder.log.Clear();
                Native.KeyboardKey("Return");
                a.Update();
                Check.Equal("Quarn from a", string.Join(",", handled.ToArray()), "the handler first, with the sender known");
                Check.Equal("submitted(Quarn) select(False)", UIInputRecorder.Log(), "then the message to the receiver, then the deselection");
                Check.True(UIInputField.submitting == null, "no sender afterwards");
                Check.False(a.IsSelected, "submitting ends the edit");
                Check.Equal("Quarn", a.textLabel.Text, "showing the value");
                Check.True(a.touchKeyboard == null, "the keyboard is let go");

                a.IsSelected = true;
                Check.Equal("Quarn", a.touchKeyboard.text, "selected again: the keyboard has the value");
                b.IsSelected = true;
                Check.True(a.touchKeyboard == null, "leaving a lets its keyboard go");
                Native.KeyboardType("xyz");
                a.Update();
                b.Update();
                Check.Equal("Quarn", a.value, "b's typing does not reach a");
                Check.Equal("Quarn", a.textLabel.Text, "nor its label");
                Check.Equal("xyz", b.value, "it reaches b");
                UIInputRecorder.log.Clear();
                Native.KeyboardKey("Return");
                a.Update();
                b.Update();
                Check.Equal("submitted(xyz) select(False)", UIInputRecorder.Log(), "only b submits, to itself");
                Check.Equal(1, handled.Count, "a's handler is not called again");
                Object.DestroyImmediate(receiver);
            }
        }

        [Test]
        public void AFieldWithoutALabelSwitchesItselfOff()
        {
            using (FieldScene s = new FieldScene())
            {
                GameObject go = new GameObject("bare");
                go.transform.parent = s.events.root.transform;
                UIInputField f = go.AddComponent<UIInputField>();
                Check.Equal("", f.Value, "nothing to show");
                Check.False(f.enabled, "switched off at initialisation");
                f.IsSelected = true;
                Check.True(f.touchKeyboard == null, "selecting it opens no keyboard");
                f.Value = "x";
                f.RefreshLabel();
                Check.Equal("x", f.Value, "the value is kept all the same");
            }
        }

        [Test]
        public void TypedTextEditsOnThePlatformsWithoutAnOnScreenKeyboard()
        {
            using (FieldScene s = new FieldScene())
            {
                UIInputField f = s.Field("typed", "", 0);
                f.IsSelected = true;
                UIInputRecorder.log.Clear();
                f.TypeCharacters("ab\b\b\b\u0001c");
                Check.Equal("changed(a) changed(ab) changed(a) changed() changed(c)", UIInputRecorder.Log(),
                            "backspace on an empty value and control characters change nothing");
                Check.Equal("c|", f.textLabel.Text, "shown with the caret");

                UICamera.processingCamera = s.events.events;
                UIInputRecorder.log.Clear();
                f.TypeCharacters("d\re");
                UICamera.processingCamera = null;
                Check.Equal("changed(cd) submitted(cd) select(False)", UIInputRecorder.Log(), "Enter submits a one-line field and the rest is dropped");
                Check.False(f.IsSelected, "and ends the edit");
            }
        }
    }

    public class SavedInputFieldTests
    {
        const string Key = "ui.input.tests.name";
        const string SecretKey = "ui.input.tests.secret";

        [Test]
        public void TheTextIsStoredUnderItsKeyAndComesBackOnWake()
        {
            using (FieldScene s = new FieldScene())
            {
                PlayerPrefs.SetString(Key, "Stored");
                UISavedInputField f = s.Field<UISavedInputField>("saved", "Name", 0, x => x.prefsKey = Key);
                Check.Equal("Stored", f.Value, "the stored text returns on wake");
                Check.Equal("Stored", f.textLabel.Text, "and is shown");

                f.IsSelected = true;
                Native.KeyboardType("!");
                f.Update();
                Check.Equal("Stored", PlayerPrefs.GetString(Key, ""), "typing alone does not store");
                Native.KeyboardKey("Return");
                f.Update();
                Check.Equal("Stored!", PlayerPrefs.GetString(Key, ""), "a submit stores");

                f.value = "At quit";
                f.gameObject.SendMessage("OnApplicationQuit");
                Check.Equal("At quit", PlayerPrefs.GetString(Key, ""), "quitting stores");
                f.Value = "Set";
                Check.Equal("Set", PlayerPrefs.GetString(Key, ""), "so does setting the value");

                PlayerPrefs.SetString("", "untouched");
                UISavedInputField none = s.Field<UISavedInputField>("unsaved", "Name", 0, null);
                Check.Equal("", none.Value, "an empty key restores nothing");
                none.Value = "Nothing";
                none.IsSelected = true;
                Native.KeyboardKey("Return");
                none.Update();
                Check.Equal("untouched", PlayerPrefs.GetString("", ""), "an empty key never touches the preferences");
                PlayerPrefs.DeleteKey("");
                PlayerPrefs.DeleteKey(Key);
            }
        }

        [Test]
        public void APasswordFieldIsNeverStored()
        {
            using (FieldScene s = new FieldScene())
            {
                PlayerPrefs.SetString(SecretKey, "old secret");
                UISavedInputField f = s.Field<UISavedInputField>("secret", "Password", 0, x =>
                {
                    x.prefsKey = SecretKey;
                    x.hideCharacters = true;
                });
                Check.False(PlayerPrefs.HasKey(SecretKey), "an entry left under its key is deleted");
                Check.Equal("", f.Value, "and not restored");
                f.IsSelected = true;
                Native.KeyboardType("hunter2");
                f.Update();
                Native.KeyboardKey("Return");
                f.Update();
                f.gameObject.SendMessage("OnApplicationQuit");
                f.Value = "set";
                Check.False(PlayerPrefs.HasKey(SecretKey), "neither submit, quit nor a set stores it");
            }
        }
    }

    public class CharacterFilterTests
    {
        // Types the characters one by one into an empty text: what the filter let through.
        static string Type(UICharacterFilter f, string typed)
        {
            string text = "";
            foreach (char c in typed)
            {
                char r = f.Validate(text, c);
                if (r != 0)
                    text += r;
            }
            return text;
        }

        [Test]
        public void EachKindTakesItsCharacters()
        {
            UICharacterFilter f = new GameObject("filter").AddComponent<UICharacterFilter>();
            try
            {
                object[][] cases =
                {
                    new object[] { CharacterFilterKind.Any, "a -.'Z\u00e9", "a -.'Z\u00e9" },
                    new object[] { CharacterFilterKind.Integer, "-12", "-12" },
                    new object[] { CharacterFilterKind.Integer, "1-2.", "12" },
                    new object[] { CharacterFilterKind.Decimal, "3.14", "3.14" },
                    new object[] { CharacterFilterKind.Decimal, "-3.1.4-", "-3.14" },
                    new object[] { CharacterFilterKind.LettersAndDigits, "aZ-9 _\u00e9", "aZ9" },
                    new object[] { CharacterFilterKind.LowercaseId, "AbC1", "abc1" },
                    new object[] { CharacterFilterKind.LowercaseId, "a_b-C", "abc" },
                    new object[] { CharacterFilterKind.PersonName, "jOHN o'neil", "John O'neil" },
                    new object[] { CharacterFilterKind.PersonName, " ann  lee", "Ann Lee" },
                    new object[] { CharacterFilterKind.PersonName, "o'n'e 'x", "O'ne X" },
                    new object[] { CharacterFilterKind.PersonName, "d'Arc", "D'Arc" },
                    new object[] { CharacterFilterKind.PersonName, "ab1-c", "Abc" },
                    new object[] { (CharacterFilterKind)9, "a1", "" },
                };
                foreach (object[] c in cases)
                {
                    f.filterKind = (CharacterFilterKind)c[0];
                    Check.Equal((string)c[2], Type(f, (string)c[1]), f.filterKind + " typing \"" + c[1] + "\"");
                }
                f.filterKind = CharacterFilterKind.Integer;
                Check.Equal(0, (int)f.Validate("1", '-'), "a later minus is refused");
                f.filterKind = CharacterFilterKind.Decimal;
                Check.Equal(0, (int)f.Validate("3.14", '.'), "a second point is refused");
                f.filterKind = CharacterFilterKind.PersonName;
                Check.Equal(0, (int)f.Validate("", ' '), "a leading space");
                Check.Equal(0, (int)f.Validate("John ", ' '), "a double space");
                Check.Equal(0, (int)f.Validate("John O'ne", '\''), "a second apostrophe");

                f.enabled = false;
                f.filterKind = CharacterFilterKind.Integer;
                Check.Equal("x-.A", Type(f, "x-.A"), "a disabled filter takes everything");
            }
            finally
            {
                Object.DestroyImmediate(f.gameObject);
            }
        }

        [Test]
        public void WithoutAFieldTheFilterWarnsAndAttachesNowhere()
        {
            GameObject go = new GameObject("lonely filter");
            try
            {
                UICharacterFilter f = go.AddComponent<UICharacterFilter>();
                CapturedLog log = CapturedLog.Of(() => go.SendMessage("Start"));
                Check.True(log.Only(UIKitNames.FilterWithoutFieldWarning), "one warning: " + string.Join("|", log.Texts));
                Check.Equal(2, log.Types.Length > 0 ? log.Types[0] : -1, "as a warning");
                UIInputField field = go.AddComponent<UIInputField>();
                UIInputCharFilter earlier = (t, c) => c;
                field.charFilter = earlier;
                f.Attach();
                Check.True(field.charFilter != null && field.charFilter != earlier, "attaching replaces an earlier hook");
            }
            finally
            {
                Object.DestroyImmediate(go);
            }
        }
    }

    public class KeyboardBehaviourTests
    {
        const int B = (int)KeyCode.B;

        [Test]
        public void AHotkeyPressesAndClicksUnlessAFieldHasTheFocus()
        {
            using (FieldScene s = new FieldScene())
            {
                GameObject button = new GameObject("button");
                button.transform.parent = s.events.root.transform;
                button.AddComponent<UIInputRecorder>();
                UIHotkeyPress hotkey = button.AddComponent<UIHotkeyPress>();
                try
                {
                    hotkey.hotkey = B;
                    Native.SetKeyState(B, true);
                    Native.SetKeyState(B, false);
                    hotkey.Update();
                    Check.Equal("press(True) press(False) click", UIInputRecorder.Log(), "down and up in one frame");
                    Native.EndInputFrame();

                    UIInputRecorder.log.Clear();
                    UIInputField field = s.Field("field", "", 0);
                    UICamera.SetSelectedTarget(field.gameObject);
                    s.events.events.Update();
                    Check.True(UICamera.textFieldFocused, "the event camera sees the selected field");
                    UIInputRecorder.log.Clear();
                    Native.SetKeyState(B, true);
                    Native.SetKeyState(B, false);
                    hotkey.Update();
                    Check.Equal("", UIInputRecorder.Log(), "typing the key's letter into a field clicks nothing");
                    Native.EndInputFrame();

                    UICamera.SetSelectedTarget(null);
                    s.events.events.Update();
                    Check.False(UICamera.textFieldFocused, "nothing selected, no focused field");
                    UIInputRecorder.log.Clear();
                    hotkey.hotkey = 0;
                    Native.SetKeyState(0, true);
                    hotkey.Update();
                    Check.Equal("", UIInputRecorder.Log(), "no key, no messages");
                }
                finally
                {
                    Native.SetKeyState(B, false);
                    Native.EndInputFrame();
                }
            }
        }

        static UIFocusNavigation Control(UIEventScene s, string name)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = s.root.transform;
            return go.AddComponent<UIFocusNavigation>();
        }

        static string Selected()
        {
            return UICamera.SelectedTarget != null ? UICamera.SelectedTarget.name : "none";
        }

        [Test]
        public void FocusMovesWithArrowsTabAndClicks()
        {
            using (FieldScene s = new FieldScene())
            {
                UIFocusNavigation a = Control(s.events, "a");
                UIFocusNavigation b = Control(s.events, "b");
                UIFocusNavigation c = Control(s.events, "c");
                a.selectOnDown = b;
                b.selectOnRight = c;
                b.selectOnUp = a;
                c.selectOnClick = a;
                try
                {
                    UICamera.SetSelectedTarget(a.gameObject);
                    a.gameObject.SendMessage("OnKeyPressed", KeyCode.UpArrow);
                    Check.Equal("a", Selected(), "no neighbour above: the selection stays");
                    a.gameObject.SendMessage("OnKeyPressed", KeyCode.Tab);
                    Check.Equal("b", Selected(), "tab with only a neighbour below moves down");
                    UICamera.SetSelectedTarget(a.gameObject);
                    Native.SetKeyState((int)KeyCode.LeftShift, true);
                    a.gameObject.SendMessage("OnKeyPressed", KeyCode.Tab);
                    Check.Equal("b", Selected(), "shift-tab too (down is third in its order)");
                    b.gameObject.SendMessage("OnKeyPressed", KeyCode.Tab);
                    Check.Equal("a", Selected(), "shift-tab prefers up to right");
                    Native.SetKeyState((int)KeyCode.LeftShift, false);
                    Native.EndInputFrame();
                    UICamera.SetSelectedTarget(b.gameObject);
                    b.gameObject.SendMessage("OnKeyPressed", KeyCode.Tab);
                    Check.Equal("c", Selected(), "tab prefers right");
                    c.gameObject.SendMessage("OnClicked");
                    Check.Equal("a", Selected(), "a click selects its target");
                    a.enabled = false;
                    a.gameObject.SendMessage("OnKeyPressed", KeyCode.DownArrow);
                    Check.Equal("a", Selected(), "a disabled navigation does nothing");
                    a.enabled = true;

                    UICamera.SetSelectedTarget(null);
                    UIFocusNavigation first = Control(s.events, "first");
                    UIFocusNavigation second = Control(s.events, "second");
                    first.selectOnStart = second.selectOnStart = true;
                    first.gameObject.SendMessage("Start");
                    second.gameObject.SendMessage("Start");
                    Check.Equal("first", Selected(), "of two controls selected at start the first wins");
                    first.gameObject.SetActive(false);
                    second.gameObject.SendMessage("Start");
                    Check.Equal("second", Selected(), "an inactive selection counts as none");
                }
                finally
                {
                    Native.SetKeyState((int)KeyCode.LeftShift, false);
                    Native.EndInputFrame();
                }
            }
        }

        [Test]
        public void TheForwarderResendsOnlyWhatItsSwitchesAllow()
        {
            GameObject source = new GameObject("source");
            GameObject target = new GameObject("target");
            GameObject dropped = new GameObject("dropped");
            try
            {
                UIEventForwarder f = source.AddComponent<UIEventForwarder>();
                target.AddComponent<UIForwardTarget>();
                UIInputRecorder.log.Clear();
                System.Action sendAll = () =>
                {
                    source.SendMessage(UIKitNames.HoverMessage, true);
                    source.SendMessage(UIKitNames.PressMessage, true);
                    source.SendMessage(UIKitNames.ClickMessage);
                    source.SendMessage(UIKitNames.DoubleClickMessage);
                    source.SendMessage(UIKitNames.SelectionMessage, false);
                    source.SendMessage(UIKitNames.DragMessage, new Vector2(3f, -4f));
                    source.SendMessage(UIKitNames.DropMessage, dropped);
                    source.SendMessage(UIKitNames.TextMessage, "hi");
                    source.SendMessage(UIKitNames.SubmitMessage, "sent");
                    source.SendMessage(UIKitNames.ScrollMessage, 0.5f);
                    source.SendMessage(UIKitNames.KeyMessage, KeyCode.Tab, SendMessageOptions.DontRequireReceiver);
                };
                f.forwardTarget = target;
                sendAll();
                Check.Equal("", UIInputRecorder.Log(), "every switch off: nothing");

                f.forwardHover = f.forwardPress = f.forwardClick = f.forwardDoubleClick = f.forwardSelect = true;
                f.forwardDrag = f.forwardDrop = f.forwardText = f.forwardSubmit = f.forwardScroll = true;
                f.forwardTarget = null;
                sendAll();
                Check.Equal("", UIInputRecorder.Log(), "no target: nothing");

                f.forwardTarget = target;
                sendAll();
                Check.Equal("hover(True) press(True) click double select(False) drag(3,-4) drop(dropped) text(hi) submitted scroll(0.5)",
                            UIInputRecorder.Log(), "the same names and arguments; the submit without its text");

                f.forwardTarget = dropped;
                CapturedLog log = CapturedLog.Of(sendAll);
                Check.Equal(0, log.Texts.Length, "a target without handlers raises nothing: " + string.Join("|", log.Texts));
            }
            finally
            {
                Object.DestroyImmediate(source);
                Object.DestroyImmediate(target);
                Object.DestroyImmediate(dropped);
            }
        }
    }
}
