using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    // Records the messages the controls send it, as "<method>:<sender's object name>".
    public class ControlMessageLog : MonoBehaviour
    {
        public List<string> received = new List<string>();

        void Changed(Component sender)
        {
            received.Add("Changed:" + sender.gameObject.name);
        }
    }

    public class ControlTests
    {
        static GameObject State(string name)
        {
            return new GameObject(name);
        }

        static SkUITouch Touch(TouchPhase phase)
        {
            return new SkUITouch(phase, 1, new Vector2(10f, 10f), Vector2.zero, 0f);
        }

        [Test]
        public void TheBaseSendsOnlyWithATargetAndAName()
        {
            GameObject owner = new GameObject("control");
            SkUIControl control = owner.AddComponent<SkUIControl>();
            ControlMessageLog log = new GameObject("target").AddComponent<ControlMessageLog>();
            control.MessageTarget = log.gameObject;
            Check.True(control.MessageTarget == null, "no item: no target, and writing is ignored");
            control.NotifyTarget("Changed", control);
            SkUIControl.SetObjectActiveIfPresent(null, true);

            control.sourceItem = owner.AddComponent<SkUIItem>();
            control.MessageTarget = log.gameObject;
            Check.True(control.sourceItem.messageTarget == log.gameObject, "the item's target");
            control.NotifyTarget("", control);
            Check.Equal(0, log.received.Count, "an empty name sends nothing");
            control.NotifyTarget("Changed", control);
            Check.Equal("Changed:control", string.Join(",", log.received.ToArray()), "one message with the control");
            Object.DestroyImmediate(owner);
            Object.DestroyImmediate(log.gameObject);
        }

        [Test]
        public void APressStateButtonShowsDownUntilTheReleaseItIsToldToWaitFor()
        {
            SkUIInputManager manager = SkUIInputManager.Instance;
            manager.MultiTouchMode = false;
            GameObject owner = new GameObject("button");
            owner.SetActive(false);
            SkUIItem item = owner.AddComponent<SkUIItem>();
            SkUIItem elsewhere = new GameObject("elsewhere").AddComponent<SkUIItem>();
            SkUIPressStateButton button = owner.AddComponent<SkUIPressStateButton>();
            button.sourceItem = item;
            button.upStateObject = State("up");
            button.downStateObject = State("down");
            owner.SetActive(true);
            Check.True(button.upStateObject.activeSelf && !button.downStateObject.activeSelf, "up at start-up");
            manager.DispatchSinglePointer(Touch(TouchPhase.Began), item);
            Check.True(!button.upStateObject.activeSelf && button.downStateObject.activeSelf, "down while pressed");
            manager.DispatchSinglePointer(Touch(TouchPhase.Moved), elsewhere);
            Check.True(button.upStateObject.activeSelf, "sliding off ends the press");
            manager.DispatchSinglePointer(Touch(TouchPhase.Ended), elsewhere);

            owner.SetActive(false);
            button.UseTouchLift = true;
            owner.SetActive(true);
            manager.DispatchSinglePointer(Touch(TouchPhase.Began), item);
            manager.DispatchSinglePointer(Touch(TouchPhase.Moved), elsewhere);
            Check.True(button.downStateObject.activeSelf, "with the touch lift, sliding off keeps it down");
            manager.DispatchSinglePointer(Touch(TouchPhase.Ended), elsewhere);
            Check.True(button.upStateObject.activeSelf && !button.downStateObject.activeSelf, "up at the lift");
            Object.DestroyImmediate(button.upStateObject);
            Object.DestroyImmediate(button.downStateObject);
            Object.DestroyImmediate(owner);
            Object.DestroyImmediate(elsewhere.gameObject);
        }

        [Test]
        public void AHoverItemReportsEachChangeOnce()
        {
            GameObject owner = new GameObject("hover");
            owner.SetActive(false);
            SkUIItem item = owner.AddComponent<SkUIItem>();
            SkUIHoverItem hover = owner.AddComponent<SkUIHoverItem>();
            hover.sourceItem = item;
            hover.overStateObject = State("over");
            ControlMessageLog log = new GameObject("target").AddComponent<ControlMessageLog>();
            item.messageTarget = log.gameObject;
            hover.hoverChangedMessage = "Changed";
            int events = 0;
            hover.OnHoverChanged += h => events++;
            owner.SetActive(true);
            Check.False(hover.overStateObject.activeSelf, "out at start-up (no out object: skipped)");
            item.EnterHover(null);
            Check.True(hover.PointerOver && hover.overStateObject.activeSelf, "over");
            hover.PointerOver = true;
            item.ExitHover(null);
            Check.False(hover.overStateObject.activeSelf, "out again");
            Check.Equal(2, events, "two changes, the repeated write reports nothing");
            Check.Equal(2, log.received.Count, "one message per change");
            Object.DestroyImmediate(hover.overStateObject);
            Object.DestroyImmediate(owner);
            Object.DestroyImmediate(log.gameObject);
        }

        static SkUIUpDownHoverButton UpDownHover(bool sharedObject, out SkUIItem item)
        {
            GameObject owner = new GameObject("updown");
            owner.SetActive(false);
            item = owner.AddComponent<SkUIItem>();
            SkUIUpDownHoverButton button = owner.AddComponent<SkUIUpDownHoverButton>();
            button.sourceItem = item;
            button.upStateObject = State("up");
            button.downStateObject = State("down");
            button.hoverStateObject = sharedObject ? button.downStateObject : State("hover");
            owner.SetActive(true);
            return button;
        }

        static void Clean(SkUIUpDownHoverButton button)
        {
            Object.DestroyImmediate(button.upStateObject);
            if (button.hoverStateObject != button.downStateObject)
                Object.DestroyImmediate(button.hoverStateObject);
            Object.DestroyImmediate(button.downStateObject);
            Object.DestroyImmediate(button.gameObject);
        }

        [Test]
        public void AnUpDownHoverButtonReportsTheHighlightAsAWhole()
        {
            SkUIInputManager manager = SkUIInputManager.Instance;
            manager.MultiTouchMode = false;
            SkUIItem item;
            SkUIUpDownHoverButton button = UpDownHover(false, out item);
            ControlMessageLog log = new GameObject("target").AddComponent<ControlMessageLog>();
            item.messageTarget = log.gameObject;
            button.highlightChangedMessage = "Changed";
            int reports = 0;
            button.OnHighlightChanged += b => reports++;
            Check.True(button.upStateObject.activeSelf && !button.downStateObject.activeSelf && !button.hoverStateObject.activeSelf, "up");

            item.EnterHover(null);
            Check.Equal(1, reports, "the hover start reports");
            manager.DispatchSinglePointer(Touch(TouchPhase.Began), item);
            Check.Equal(1, reports, "a press while hovered does not");
            Check.True(!button.upStateObject.activeSelf && button.downStateObject.activeSelf && button.hoverStateObject.activeSelf, "down and hover");
            manager.DispatchSinglePointer(Touch(TouchPhase.Ended), item);
            Check.Equal(1, reports, "nor does the release while hovered");
            item.ExitHover(null);
            Check.Equal(2, reports, "the hover end does");
            Check.True(button.upStateObject.activeSelf, "up again");
            Check.Equal(0, log.received.Count, "the item's events send no message");

            item.EnterHover(null);
            reports = 0;
            button.IsHighlighted = true;
            Check.Equal(0, reports, "highlighting a hovered button does nothing");
            item.ExitHover(null);
            manager.DispatchSinglePointer(Touch(TouchPhase.Began), item);
            reports = 0;
            button.IsHighlighted = false;
            Check.Equal(1, reports, "clearing a pressed one reports once");
            Check.Equal(1, log.received.Count, "and sends one message");
            Check.True(button.upStateObject.activeSelf && !button.downStateObject.activeSelf, "the press display is cleared");
            manager.DispatchSinglePointer(Touch(TouchPhase.Ended), item);
            Check.Equal(1, reports, "the later release changes nothing");
            button.IsHighlighted = true;
            Check.True(button.hoverStateObject.activeSelf && !button.downStateObject.activeSelf, "writing true shows the hover, not the press");
            Clean(button);
            Object.DestroyImmediate(log.gameObject);

            button = UpDownHover(true, out item);
            item.EnterHover(null);
            Check.True(button.downStateObject.activeSelf, "the shared object shows for the hover");
            item.ExitHover(null);
            manager.DispatchSinglePointer(Touch(TouchPhase.Began), item);
            Check.True(button.downStateObject.activeSelf && !button.upStateObject.activeSelf, "and for the press");
            manager.DispatchSinglePointer(Touch(TouchPhase.Ended), item);
            Check.False(button.downStateObject.activeSelf, "and hides for neither");
            Clean(button);
        }
    }
}
