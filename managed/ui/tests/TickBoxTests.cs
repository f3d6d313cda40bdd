using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    public class TickBoxTests
    {
        static UITickBox Box(GameObject parent, string name, bool startsChecked, List<string> heard)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = parent.transform;
            UITickBox box = go.AddComponent<UITickBox>();
            box.startsChecked = startsChecked;
            box.radioGroupRoot = parent.transform;
            box.stateChangedHandler = s => heard.Add(name + ":" + s + (UITickBox.current == box ? "" : " (not current)"));
            return box;
        }

        [Test]
        public void RadioGroupChecksOneAndAnnouncesEachChange()
        {
            List<string> heard = new List<string>();
            GameObject root = new GameObject("group");
            UITickBox a = Box(root, "a", true, heard);
            UITickBox b = Box(root, "b", false, heard);
            UITickBox c = Box(root, "c", false, heard);
            foreach (UITickBox box in new[] { a, b, c })
                box.gameObject.SendMessage("Start");
            Check.Equal("a:True|b:False|c:False", string.Join("|", heard.ToArray()), "each start announces its state once");
            Check.True(UITickBox.current == null, "current only while announcing");

            // (click on, heard, then checked states of a b c)
            object[][] clicks =
            {
                new object[] { b, "a:False|b:True", "FTF" },
                new object[] { b, "", "FTF" },
                new object[] { c, "b:False|c:True", "FFT" },
            };
            foreach (object[] k in clicks)
            {
                heard.Clear();
                ((UITickBox)k[0]).gameObject.SendMessage(UIKitNames.ClickMessage);
                Check.Equal((string)k[1], string.Join("|", heard.ToArray()), "click " + ((UITickBox)k[0]).name);
                string states = (a.IsChecked ? "T" : "F") + (b.IsChecked ? "T" : "F") + (c.IsChecked ? "T" : "F");
                Check.Equal((string)k[2], states, "states after clicking " + ((UITickBox)k[0]).name);
            }
            c.noneAllowed = true;
            c.OnClicked();
            Check.False(a.IsChecked || b.IsChecked || c.IsChecked, "noneAllowed: the checked box unchecks, none is checked");
            Object.DestroyImmediate(root);
        }

        [Test]
        public void TickBoxStateDrivesItsSwitchesAndAPlayTrigger()
        {
            GameObject go = new GameObject("box");
            GameObject shown = new GameObject("shown");
            UITickBox box = go.AddComponent<UITickBox>();
            box.instantCheck = true;
            UITestQuad check = UIFixtures.Widget<UITestQuad>(go, "mark", UIFixtures.Material("ui"), 0);
            box.checkWidget = check;
            UITickBoxObjectSwitch objects = go.AddComponent<UITickBoxObjectSwitch>();
            objects.switchedObject = shown;
            objects.invert = true;
            UITickBoxComponentSwitch behaviours = go.AddComponent<UITickBoxComponentSwitch>();
            UIMessageAction switched = go.AddComponent<UIMessageAction>();
            behaviours.switchedBehaviour = switched;
            behaviours.invert = true;
            RecordingTween tween = go.AddComponent<RecordingTween>();
            tween.enabled = false;
            UITweenTrigger trigger = go.AddComponent<UITweenTrigger>();
            trigger.trigger = UIPlayTrigger.StateChange;
            go.SendMessage("Start");
            Check.False(shown.activeSelf, "a box that starts checked switches the inverted object off at start");
            Check.False(switched.enabled, "and the inverted behaviour off");
            Check.Equal(PlayDirection.Onward, tween.PlayingDirection, "the check-box message plays onward");
            Check.True(tween.enabled, "the trigger answers OnCheckedChanged");
            box.OnClicked();
            Check.False(box.IsChecked, "a click unchecks");
            Check.Equal(0f, check.Color.a, "the check mark hides at once");
            Check.True(shown.activeSelf && switched.enabled, "both switches follow");
            Check.Equal(PlayDirection.Backward, tween.PlayingDirection, "unchecking plays backward");
            Object.DestroyImmediate(shown);
            Object.DestroyImmediate(go);
        }
    }
}
