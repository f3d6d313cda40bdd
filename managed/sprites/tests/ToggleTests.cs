using System.Collections;
using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    // Records the toggles' messages as "<method>:<value the sender reports>".
    public class ToggleMessageLog : MonoBehaviour
    {
        public List<string> received = new List<string>();

        void Toggled(SkUIToggleButton button)
        {
            received.Add("Toggled:" + button.IsChecked);
        }

        void Selected(SkUIToggleButtonGroup group)
        {
            received.Add("Selected:" + group.ChosenIndex);
        }

        void StateChanged(SkUIMultiStateToggleButton button)
        {
            received.Add("State:" + button.CurrentState);
        }
    }

    public class ToggleTests
    {
        static SkUITouch Touch(TouchPhase phase, Vector2 at)
        {
            return new SkUITouch(phase, 1, at, Vector2.zero, 0f);
        }

        static SkUIToggleButton Toggle(string name, ToggleMessageLog log)
        {
            GameObject owner = new GameObject(name);
            owner.SetActive(false);
            SkUIToggleButton button = owner.AddComponent<SkUIToggleButton>();
            button.sourceItem = owner.AddComponent<SkUIItem>();
            button.offStateObject = new GameObject(name + "-off");
            button.onStateObject = new GameObject(name + "-on");
            button.sourceItem.messageTarget = log.gameObject;
            button.toggledMessage = "Toggled";
            owner.SetActive(true);
            return button;
        }

        static void Clean(SkUIToggleButton button)
        {
            Object.DestroyImmediate(button.offStateObject);
            Object.DestroyImmediate(button.onStateObject);
            Object.DestroyImmediate(button.gameObject);
        }

        static ToggleMessageLog Log()
        {
            return new GameObject("log").AddComponent<ToggleMessageLog>();
        }

        static string Received(ToggleMessageLog log)
        {
            string text = string.Join(",", log.received.ToArray());
            log.received.Clear();
            return text;
        }

        [Test]
        public void ATapFlipsAndSendsButWritingOnlyRaises()
        {
            ToggleMessageLog log = Log();
            SkUIToggleButton button = Toggle("toggle", log);
            int flips = 0;
            button.OnFlipped += b => flips++;
            Check.True(button.IsChecked && button.onStateObject.activeSelf && !button.offStateObject.activeSelf, "on at start-up");
            button.sourceItem.SimulateTap();
            Check.True(!button.IsChecked && button.offStateObject.activeSelf && !button.onStateObject.activeSelf, "off after a tap");
            Check.Equal("Toggled:False", Received(log), "the tap sends the message");
            button.IsChecked = true;
            button.IsChecked = true;
            Check.Equal(2, flips, "the tap and the one real write raise");
            Check.Equal("", Received(log), "writing sends nothing");

            // Flipping at the press: the press flips, the tap that ends it does not again.
            SkUIInputManager manager = SkUIInputManager.Instance;
            manager.MultiTouchMode = false;
            button.toggleOnPress = true;
            manager.DispatchSinglePointer(Touch(TouchPhase.Began, Vector2.zero), button.sourceItem);
            Check.False(button.IsChecked, "flipped at the press");
            manager.DispatchSinglePointer(Touch(TouchPhase.Ended, Vector2.zero), button.sourceItem);
            Check.False(button.IsChecked, "not again at the tap");
            Check.Equal("Toggled:False", Received(log), "one message");
            Clean(button);
            Object.DestroyImmediate(log.gameObject);
        }

        static SkUIToggleButtonGroup Group(ToggleMessageLog log, SkUIToggleButton[] buttons, int chosen)
        {
            GameObject owner = new GameObject("group");
            SkUIToggleButtonGroup group = owner.AddComponent<SkUIToggleButtonGroup>();
            group.messageTarget = log.gameObject;
            group.selectionChangedMessage = "Selected";
            group.chosenIndex = chosen;
            group.ReplaceButtons(buttons);
            return group;
        }

        static string States(SkUIToggleButtonGroup group)
        {
            string text = "";
            foreach (SkUIToggleButton button in group.Buttons)
                text += button == null ? "_" : button.IsChecked && button.onStateObject.activeSelf ? "1" : "0";
            return text;
        }

        [Test]
        public void AGroupKeepsOneMemberOnAndReportsRealChanges()
        {
            ToggleMessageLog log = Log();
            SkUIToggleButton[] buttons = { Toggle("a", log), null, Toggle("c", log), Toggle("d", log) };
            SkUIToggleButtonGroup group = Group(log, buttons, 0);
            Check.Equal("1_00", States(group), "the chosen index is on after the attach");
            Check.Equal("Selected:0", Received(log), "the first selection is reported");

            buttons[0].sourceItem.SimulateTap();
            Check.Equal("1_00", States(group), "tapping the on member leaves it on");
            Check.Equal("", Received(log), "and reports nothing");
            buttons[2].sourceItem.SimulateTap();
            Check.Equal("0_10", States(group), "tapping an off member moves the selection");
            Check.Equal("Selected:2,Toggled:True", Received(log), "one selection change (raised by its flip), then its own message");

            group.ChosenIndex = 2;
            Check.Equal("", Received(log), "the current index reports nothing");
            group.ChosenIndex = -1;
            Check.Equal("0_00", States(group), "-1 switches every member off");
            Check.Equal("Selected:-1", Received(log), "and reports the empty selection");
            group.ChosenIndex = 1;
            Check.Equal(-1, group.ChosenIndex, "an empty slot selects nothing");
            Check.Equal("", Received(log), "nothing to report: the selection was already empty");
            group.ChosenButton = buttons[3];
            Check.Equal("0_00", States(group), "choosing an off button changes nothing");
            buttons[3].IsChecked = true;
            Check.Equal("0_01", States(group), "a member switched on by a write is chosen");
            Check.Equal(3, group.ChosenIndex, "finds its index");
            Check.Equal("Selected:3", Received(log), "reported");

            SkUIToggleButton[] others = { Toggle("x", log), Toggle("y", log) };
            group.chosenIndex = 1;
            group.ReplaceButtons(others);
            Check.True(!buttons[3].IsChecked && !buttons[3].InGroup, "the old members are released, off");
            buttons[3].sourceItem.SimulateTap();
            Check.True(buttons[3].IsChecked, "a released button toggles freely");
            Check.Equal("01", States(group), "the new members take the index");
            Check.Equal("Selected:1,Toggled:True", Received(log), "the new selection, then the released tap");
            foreach (SkUIToggleButton button in buttons)
                if (button != null)
                    Clean(button);
            foreach (SkUIToggleButton button in others)
                Clean(button);
            Object.DestroyImmediate(group.gameObject);
            Object.DestroyImmediate(log.gameObject);
        }

        static SkUIMultiStateToggleButton MultiState(ToggleMessageLog log, int states)
        {
            GameObject owner = new GameObject("multi");
            owner.SetActive(false);
            SkUIMultiStateToggleButton button = owner.AddComponent<SkUIMultiStateToggleButton>();
            button.sourceItem = owner.AddComponent<SkUIItem>();
            button.sourceItem.messageTarget = log.gameObject;
            button.stateChangedMessage = "StateChanged";
            button.stateObjects = new GameObject[states];
            for (int i = 0; i < states; i++)
                button.stateObjects[i] = new GameObject("state" + i);
            owner.SetActive(true);
            return button;
        }

        static string Shown(SkUIMultiStateToggleButton button)
        {
            string text = "";
            foreach (GameObject state in button.stateObjects)
                text += state.activeSelf ? "1" : "0";
            return text;
        }

        static void Clean(SkUIMultiStateToggleButton button)
        {
            foreach (GameObject state in button.stateObjects)
                Object.DestroyImmediate(state);
            Object.DestroyImmediate(button.gameObject);
        }

        [Test]
        public void AMultiStateButtonCyclesAndClampsWrites()
        {
            ToggleMessageLog log = Log();
            SkUIMultiStateToggleButton button = MultiState(log, 3);
            Check.Equal("100", Shown(button), "state 0 at start-up");
            string shown = "";
            for (int i = 0; i < 3; i++)
            {
                button.sourceItem.SimulateTap();
                shown += Shown(button) + " ";
            }
            Check.Equal("010 001 100 ", shown, "three taps show 1, 2, 0");
            Check.Equal("State:1,State:2,State:0", Received(log), "three reports");

            int[][] writes = { new[] { 7, 2 }, new[] { -4, 0 }, new[] { 1, 1 } };
            foreach (int[] write in writes)
            {
                button.CurrentState = write[0];
                Check.Equal(write[1], button.CurrentState, "writing " + write[0]);
            }
            Check.Equal("State:2,State:0,State:1", Received(log), "each real change reported");
            button.CurrentState = 1;
            Check.Equal("", Received(log), "the current index reports nothing");

            SkUIInputManager manager = SkUIInputManager.Instance;
            manager.MultiTouchMode = false;
            button.advanceOnPress = true;
            manager.DispatchSinglePointer(Touch(TouchPhase.Began, Vector2.zero), button.sourceItem);
            manager.DispatchSinglePointer(Touch(TouchPhase.Ended, Vector2.zero), button.sourceItem);
            Check.Equal("State:2", Received(log), "advances at the press, not again at the tap");
            Clean(button);

            SkUIMultiStateToggleButton empty = MultiState(log, 0);
            empty.CurrentState = 0;
            empty.CurrentState = 5;
            empty.sourceItem.SimulateTap();
            Check.Equal(0, empty.CurrentState, "no states: the index stays 0");
            Check.Equal("", Received(log), "and nothing is reported");
            Clean(empty);
            Object.DestroyImmediate(log.gameObject);
        }

        [Test]
        public void AMultiStateButtonUnderAnInactiveParentKeepsOneStateOn()
        {
            GameObject hidden = new GameObject("hidden");
            hidden.SetActive(false);
            GameObject owner = new GameObject("multi");
            owner.SetActive(false);
            SkUIMultiStateToggleButton button = owner.AddComponent<SkUIMultiStateToggleButton>();
            button.stateObjects = new GameObject[3];
            for (int i = 0; i < 3; i++)
            {
                button.stateObjects[i] = new GameObject("state" + i);
                button.stateObjects[i].transform.parent = hidden.transform;
            }
            owner.SetActive(true);
            Check.Equal("100", Shown(button), "state 0 at start-up");
            button.Advance();
            button.Advance();
            Check.Equal("001", Shown(button), "two steps on: only state 2");
            hidden.SetActive(true);
            Check.Equal("001", Shown(button), "and so once the parent shows");
            Object.DestroyImmediate(hidden);
            Object.DestroyImmediate(owner);
        }

        static SkUIPressScaler Scaler(float duration, bool hold)
        {
            GameObject owner = new GameObject("scaler");
            owner.SetActive(false);
            owner.transform.localScale = new Vector3(2f, 2f, 2f);
            SkUIPressScaler scaler = owner.AddComponent<SkUIPressScaler>();
            scaler.sourceItem = owner.AddComponent<SkUIItem>();
            scaler.pressedScale = new Vector3(1f, 1f, 1f);
            scaler.duration = duration;
            scaler.holdWhilePressed = hold;
            owner.SetActive(true);
            return scaler;
        }

        // Steps the scaler's coroutine by hand, one UI frame per step.
        static int Steps(IEnumerator routine, int count)
        {
            int ran = 0;
            while (ran < count && routine.MoveNext())
                ran++;
            return ran;
        }

        [Test]
        public void APressScalerRunsOnTheUIClock()
        {
            float timeScale = Time.timeScale;
            Time.timeScale = 0f;
            float frame = SkUIClock.deltaTime;
            // A change of 5.5 frames ends at the sixth: the release at the third comes halfway.
            SkUIPressScaler scaler = Scaler(5.5f * frame, true);
            IEnumerator routine = scaler.ScaleRoutine();
            scaler.tweenRunning = true;
            scaler.tweenFrom = scaler.restScale;
            scaler.tweenTo = scaler.pressedScale;
            Check.Equal(4, Steps(routine, 4), "three frames of time into the press change");
            Check.Near(2f - 3f / 5.5f, scaler.transform.localScale.x, 1e-4f, "on the way down");
            scaler.HandleRelease();
            Check.True(scaler.tweenRunning && scaler.tweenTo == scaler.restScale, "the running change is reversed");
            Check.Equal(2, Steps(routine, 10), "and ends three frames later, in the time that was left");
            Check.Equal(new Vector3(2f, 2f, 2f), scaler.transform.localScale, "at rest");
            Check.False(scaler.tweenRunning, "no change runs");
            Time.timeScale = timeScale;
            KitFixtures.Destroy(scaler);

            SkUIPressScaler instant = Scaler(0f, true);
            instant.HandlePressStart();
            Check.Equal(new Vector3(1f, 1f, 1f), instant.transform.localScale, "duration 0: pressed at once");
            Check.False(instant.tweenRunning, "without a coroutine");
            instant.HandleRelease();
            Check.Equal(new Vector3(2f, 2f, 2f), instant.transform.localScale, "and back at once");
            KitFixtures.Destroy(instant);
        }

        [Test]
        public void APressScalerThatDoesNotHoldSpringsBackOnceWhateverThePressDoes()
        {
            float timeScale = Time.timeScale;
            Time.timeScale = 0f;
            float frame = SkUIClock.deltaTime;
            SkUIPressScaler scaler = Scaler(2.5f * frame, false);
            scaler.sourceItem.Press(new SkUITouch());
            Check.True(scaler.tweenRunning && scaler.tweenTo == scaler.pressedScale, "the press starts the change down");
            scaler.sourceItem.LiftTouch();
            Check.True(scaler.tweenTo == scaler.pressedScale, "the lift has no handler: the change down goes on");
            // The started coroutine waits for frames the test host does not run: its steps are
            // taken here by hand.
            Check.Equal(3, Steps(scaler.ScaleRoutine(), 10), "down in three frames");
            Check.Equal(new Vector3(1f, 1f, 1f), scaler.transform.localScale, "at the pressed scale");
            Check.True(scaler.tweenRunning && scaler.tweenTo == scaler.restScale, "and straight back up");
            Check.Equal(3, Steps(scaler.ScaleRoutine(), 10), "up in three frames");
            Check.Equal(new Vector3(2f, 2f, 2f), scaler.transform.localScale, "at rest");
            Check.False(scaler.tweenRunning, "once back at rest no further change starts");
            Time.timeScale = timeScale;
            KitFixtures.Destroy(scaler);
        }
    }
}
