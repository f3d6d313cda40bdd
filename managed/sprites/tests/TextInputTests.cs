using System.Collections;
using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    public class TextInputLog : MonoBehaviour
    {
        public List<string> received = new List<string>();

        void Edited(SkUITextInput field)
        {
            received.Add(field.Content);
        }
    }

    public class TextInputTests
    {
        // A field whose label font draws 6-wide glyphs advancing 8: n characters are 8n - 2 wide.
        static SkUITextInput Field(SkBitmapFont font, TextInputLog log)
        {
            GameObject owner = new GameObject("field");
            owner.SetActive(false);
            SkUITextInput field = owner.AddComponent<SkUITextInput>();
            field.sourceItem = owner.AddComponent<SkUIItem>();
            field.sourceItem.messageTarget = log.gameObject;
            field.editedMessage = "Edited";
            field.textLabel = new GameObject("text").AddComponent<SkLabelMesh>();
            field.textLabel.SetFont(font);
            field.textLabel.transform.parent = owner.transform;
            field.placeholderLabel = new GameObject("placeholder").AddComponent<SkLabelMesh>();
            field.placeholderLabel.SetFont(font);
            field.placeholderLabel.transform.parent = owner.transform;
            field.placeholderText = "name";
            field.caret = new GameObject("caret");
            field.caret.transform.parent = owner.transform;
            field.fieldWidth = 1000f;
            owner.SetActive(true);
            return field;
        }

        static void Clean(SkUITextInput field, SkBitmapFont font, TextInputLog log)
        {
            field.EndEditing();
            Object.DestroyImmediate(field.gameObject);
            KitFixtures.Destroy(font);
            Object.DestroyImmediate(log.gameObject);
        }

        [Test]
        public void TypedKeysEditTheTextAndReportOncePerFrame()
        {
            SkBitmapFont font = TextFixtures.Font("field font");
            TextInputLog log = new GameObject("log").AddComponent<TextInputLog>();
            SkUITextInput field = Field(font, log);
            int edits = 0;
            field.OnEdited = f => edits++;
            Check.True(field.placeholderLabel.gameObject.activeSelf && !field.textLabel.gameObject.activeSelf, "the placeholder at start");
            field.sourceItem.SimulateTap();
            Check.True(field.HasFocus && field.caret.activeSelf, "a tap starts editing");
            Check.False(field.placeholderLabel.gameObject.activeSelf, "the placeholder goes");

            field.ApplyTypedKeys("abc\b");
            Check.Equal("ab", field.Content, "three characters and a delete add two");
            Check.Equal(1, edits, "one edit report");
            Check.Equal("ab", string.Join(",", log.received.ToArray()), "one message");
            field.ApplyTypedKeys("\t\u001b\r\n");
            Check.Equal("ab", field.Content, "tab, escape and the line breaks are dropped");
            Check.Equal(1, edits, "a frame that changes nothing reports nothing");

            field.ApplyTypedKeys(new string('x', 35));
            Check.Equal(30, field.Content.Length, "the text keeps 30 characters");
            field.ApplyTypedKeys("\b");
            Check.Equal(29, field.Content.Length, "a delete removes the thirtieth");
            field.Content = "written";
            Check.Equal(3, edits, "writing the content reports nothing");
            Clean(field, font, log);
        }

        [Test]
        public void TheShownTextIsMaskedAndFittedFromItsEnd()
        {
            SkBitmapFont font = TextFixtures.Font("field font");
            TextInputLog log = new GameObject("log").AddComponent<TextInputLog>();
            SkUITextInput field = Field(font, log);
            field.isMasked = true;
            field.maskText = "";
            field.Content = "abc";
            Check.Equal("***", field.ShownText, "an empty mask text masks with asterisks");
            field.isMasked = false;
            field.fieldWidth = 30f;
            field.Content = "abcdefg";
            Check.Equal("defg", field.ShownText, "a text too wide shows its end");
            Clean(field, font, log);
        }

        [Test]
        public void AMaskedFieldOpensTheKeyboardSecureAndTheEndShowsThePlaceholder()
        {
            SkBitmapFont font = TextFixtures.Font("field font");
            TextInputLog log = new GameObject("log").AddComponent<TextInputLog>();
            SkUITextInput field = Field(font, log);
            Native.ResetKeyboard();
            field.isMasked = true;
            field.Focus();
            Check.True(field.screenKeyboard != null, "the device opens the on-screen keyboard");
            Check.Equal("00010|", Native.TouchKeyboardRecord(field.screenKeyboard), "secure, no autocorrection");
            field.EndEditing();
            Check.True(!field.HasFocus && field.placeholderLabel.gameObject.activeSelf, "an empty field shows the placeholder again");
            Check.False(field.caret.activeSelf, "no caret when idle");
            Native.ResetKeyboard();
            Clean(field, font, log);
        }

        [Test]
        public void KeyboardTextIsMirroredWithoutEditReports()
        {
            SkBitmapFont font = TextFixtures.Font("field font");
            TextInputLog log = new GameObject("log").AddComponent<TextInputLog>();
            SkUITextInput field = Field(font, log);
            int edits = 0;
            field.OnEdited = f => edits++;
            Native.ResetKeyboard();
            field.Focus();
            field.screenKeyboard.text = new string('k', 35);
            IEnumerator watch = field.KeyboardWatch();
            Check.True(watch.MoveNext(), "the watch runs while the keyboard is open");
            Check.Equal(30, field.Content.Length, "the keyboard's text, cut to 30 characters");
            Check.Equal(0, edits + log.received.Count, "no edit report and no message");
            field.screenKeyboard.active = false;
            Check.False(watch.MoveNext(), "a closed keyboard ends the watch");
            Check.False(field.HasFocus, "and the editing");
            Native.ResetKeyboard();
            Clean(field, font, log);
        }

        // A press that hits no item, in multi-touch mode: the manager reports a press anywhere.
        static void PressElsewhere()
        {
            SkUIInputManager manager = SkUIInputManager.Instance;
            manager.MultiTouchMode = true;
            SkUITouch[] slots = { new SkUITouch(TouchPhase.Began, 1, Vector2.zero, Vector2.zero, 0f) };
            manager.DispatchMultiTouch(slots, 1, new SkUIItem[1]);
            slots[0] = new SkUITouch(TouchPhase.Ended, 1, Vector2.zero, Vector2.zero, 0f);
            manager.DispatchMultiTouch(slots, 1, new SkUIItem[1]);
            manager.MultiTouchMode = false;
        }

        [Test]
        public void AFieldStartedBeforeTheManagerEndsEditingOnAPressElsewhere()
        {
            if (SkUIInputManager.InstanceIfExists != null)
                Object.DestroyImmediate(SkUIInputManager.InstanceIfExists.gameObject);
            SkBitmapFont font = TextFixtures.Font("field font");
            TextInputLog log = new GameObject("log").AddComponent<TextInputLog>();
            SkUITextInput field = Field(font, log);
            field.SendMessage("Start", null, SendMessageOptions.DontRequireReceiver);
            Check.True(field.started, "started");
            field.Focus();
            PressElsewhere();
            Check.False(field.HasFocus, "a press elsewhere ends the editing");
            field.Focus();
            PressElsewhere();
            Check.False(field.HasFocus, "and so the next time");

            // Disabling ends editing; once enabled again a press elsewhere still ends it.
            field.Focus();
            field.enabled = false;
            Check.False(field.HasFocus, "disabling ends the editing");
            Check.False(field.keyListenerHooked, "and stops reading keys");
            Check.True(field.placeholderLabel.gameObject.activeSelf, "the empty field shows its placeholder");
            field.enabled = true;
            field.Focus();
            PressElsewhere();
            Check.False(field.HasFocus, "enabled again, a press elsewhere ends the editing");
            Clean(field, font, log);
        }
    }
}
