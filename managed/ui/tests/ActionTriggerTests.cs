using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    // Counts the action messages it receives and who sent them.
    public class ActionReceiver : MonoBehaviour
    {
        public int received;
        public GameObject lastSender;
        public void OnPlay(GameObject sender) { ++received; lastSender = sender; }
    }

    public class ActionTriggerTests
    {
        static RecordingTween GroupTween(GameObject go, int group)
        {
            RecordingTween t = go.AddComponent<RecordingTween>();
            t.groupId = group;
            t.enabled = false;
            return t;
        }

        [Test]
        public void MessageActionFiresOnItsTriggerOnly()
        {
            // trigger, then the events sent in order: Hs/He = hover start/end, Ps/Pe = press
            // start/end, C = click, D = double click; the count of messages sent.
            object[][] cases =
            {
                new object[] { UIActionTrigger.Click, "Ps Pe C D", 1 },
                new object[] { UIActionTrigger.PressEnd, "Ps Pe", 1 },
                new object[] { UIActionTrigger.PressEnd, "Ps Pe Ps Pe C", 2 },
                new object[] { UIActionTrigger.PressStart, "Ps Pe C", 1 },
                new object[] { UIActionTrigger.HoverStart, "Hs He Hs", 2 },
                new object[] { UIActionTrigger.HoverEnd, "Hs He Hs", 1 },
                new object[] { UIActionTrigger.DoubleClick, "C C D", 1 },
            };
            foreach (object[] c in cases)
            {
                GameObject button = new GameObject("button");
                ActionReceiver receiver = button.AddComponent<ActionReceiver>();
                UIMessageAction action = button.AddComponent<UIMessageAction>();
                action.messageName = "OnPlay";
                action.trigger = (UIActionTrigger)c[0];
                foreach (string e in ((string)c[1]).Split(' '))
                {
                    if (e == "Hs" || e == "He")
                        button.SendMessage(UIKitNames.HoverMessage, e == "Hs");
                    else if (e == "Ps" || e == "Pe")
                        button.SendMessage(UIKitNames.PressMessage, e == "Ps");
                    else
                        button.SendMessage(e == "C" ? UIKitNames.ClickMessage : UIKitNames.DoubleClickMessage);
                }
                string label = c[0] + " on " + c[1];
                Check.Equal((int)c[2], receiver.received, label);
                Check.True(action.messageTarget == button, label + ": the own object became the receiver");
                Check.True(receiver.lastSender == button, label + ": the sender is the argument");
                Object.DestroyImmediate(button);
            }
        }

        [Test]
        public void MessageActionReachesActiveChildrenAndStaysQuietWhenOff()
        {
            GameObject button = new GameObject("button");
            GameObject target = new GameObject("target");
            List<ActionReceiver> receivers = new List<ActionReceiver>();
            receivers.Add(target.AddComponent<ActionReceiver>());
            for (int i = 0; i < 3; ++i)
            {
                GameObject child = new GameObject("child" + i);
                child.transform.parent = target.transform;
                receivers.Add(child.AddComponent<ActionReceiver>());
                if (i == 1)
                    child.SetActive(false);
            }
            UIMessageAction action = button.AddComponent<UIMessageAction>();
            action.messageTarget = target;
            action.messageName = "OnPlay";
            action.includeChildren = true;
            action.OnClicked();
            int total = 0;
            foreach (ActionReceiver r in receivers)
                total += r.received;
            Check.Equal(3, total, "the receiver and its two active children");
            Check.Equal(0, receivers[2].received, "not the inactive child");

            action.includeChildren = false;
            action.OnClicked();
            Check.Equal(2, receivers[0].received, "without children: the receiver alone");
            Check.Equal(1, receivers[1].received, "and no child");
            action.enabled = false;
            action.OnClicked();
            action.enabled = true;
            action.messageName = "";
            action.OnClicked();
            action.messageName = "NobodyHasThis";
            action.OnClicked();
            Check.Equal(2, receivers[0].received, "disabled, unnamed and unanswered sends deliver nothing");
            Object.DestroyImmediate(target);
            Object.DestroyImmediate(button);
        }

        [Test]
        public void ActivateActionSwitchesItsTargetEvenWhenDisabled()
        {
            GameObject button = new GameObject("button");
            GameObject panel = new GameObject("panel");
            GameObject child = new GameObject("child");
            child.transform.parent = panel.transform;
            UIActivateAction action = button.AddComponent<UIActivateAction>();
            action.OnClicked();
            action.activationTarget = panel;
            action.activationState = false;
            action.enabled = false;
            button.SendMessage(UIKitNames.ClickMessage);
            Check.False(panel.activeSelf, "deactivated on click while the action is disabled");
            Check.False(child.activeInHierarchy, "the whole hierarchy is off");
            action.activationState = true;
            action.OnClicked();
            Check.True(panel.activeSelf && child.activeInHierarchy, "and back on");
            Object.DestroyImmediate(panel);
            Object.DestroyImmediate(button);
        }

        [Test]
        public void TweenTriggerDirectionsFollowTheEventAndTheSetting()
        {
            // trigger, play direction, event (H+/H- hover, S+/S- selection, K+/K- checked, C click),
            // expected: "" nothing plays, "+" onward, "-" backward.
            object[][] cases =
            {
                new object[] { UIPlayTrigger.HoverEnd, PlayDirection.Onward, "H+", "" },
                new object[] { UIPlayTrigger.HoverEnd, PlayDirection.Onward, "H-", "-" },
                new object[] { UIPlayTrigger.Hover, PlayDirection.Onward, "H-", "-" },
                new object[] { UIPlayTrigger.Hover, PlayDirection.Backward, "H-", "+" },
                new object[] { UIPlayTrigger.SelectEnd, PlayDirection.Onward, "S-", "+" },
                new object[] { UIPlayTrigger.SelectEnd, PlayDirection.Onward, "S+", "" },
                new object[] { UIPlayTrigger.Select, PlayDirection.Onward, "S-", "+" },
                new object[] { UIPlayTrigger.StateChange, PlayDirection.Onward, "K-", "-" },
                new object[] { UIPlayTrigger.StateOn, PlayDirection.Onward, "K-", "" },
                new object[] { UIPlayTrigger.StateOff, PlayDirection.Onward, "K-", "-" },
                new object[] { UIPlayTrigger.Click, PlayDirection.Backward, "C", "-" },
                new object[] { UIPlayTrigger.PressEnd, PlayDirection.Onward, "P+", "" },
            };
            foreach (object[] c in cases)
            {
                GameObject button = new GameObject("button");
                RecordingTween mine = GroupTween(button, 1);
                RecordingTween other = GroupTween(button, 2);
                UITweenTrigger trigger = button.AddComponent<UITweenTrigger>();
                trigger.groupId = 1;
                trigger.trigger = (UIPlayTrigger)c[0];
                trigger.playDirection = (PlayDirection)c[1];
                string e = (string)c[2];
                bool state = e.EndsWith("+");
                if (e[0] == 'H')
                    button.SendMessage(UIKitNames.HoverMessage, state);
                else if (e[0] == 'S')
                    button.SendMessage(UIKitNames.SelectionMessage, state);
                else if (e[0] == 'K')
                    button.SendMessage(UIKitNames.CheckedMessage, state);
                else if (e[0] == 'P')
                    button.SendMessage(UIKitNames.PressMessage, state);
                else
                    button.SendMessage(UIKitNames.ClickMessage);
                string label = c[0] + "/" + c[1] + " on " + e;
                string expected = (string)c[3];
                Check.Equal(expected != "", mine.enabled, label + ": plays");
                if (expected != "")
                    Check.Equal(expected == "+" ? PlayDirection.Onward : PlayDirection.Backward, mine.PlayingDirection, label);
                Check.False(other.enabled, label + ": another group stays still");
                Object.DestroyImmediate(button);
            }
        }

        [Test]
        public void TweenTriggerOppositeFlipsEachTweenAndHandsOnTheFinish()
        {
            GameObject button = new GameObject("button");
            GameObject target = new GameObject("target");
            RecordingTween a = GroupTween(target, 0);
            RecordingTween b = GroupTween(target, 0);
            a.SetProgress(0.5f);
            a.Run(true);
            a.enabled = false;
            TweenMessageReceiver receiver = button.AddComponent<TweenMessageReceiver>();
            UITweenTrigger trigger = button.AddComponent<UITweenTrigger>();
            trigger.tweenTarget = target;
            trigger.playDirection = PlayDirection.Opposite;
            trigger.OnClicked();
            Check.Equal(PlayDirection.Backward, a.PlayingDirection, "a tween past its start turns back");
            Check.Equal(PlayDirection.Onward, b.PlayingDirection, "a tween at its start runs onward");
            Check.True(a.enabled && b.enabled, "both run");
            Check.True(a.notifyTarget == null, "no finish message without a name");

            trigger.notifyTarget = button;
            trigger.notifyMessage = "TweenDone";
            int handled = 0;
            trigger.finishedHandler = t => ++handled;
            trigger.rewindOnPlay = true;
            b.SetProgress(0.5f);
            trigger.OnClicked();
            Check.Equal(PlayDirection.Backward, b.PlayingDirection, "flipped again");
            Check.Equal(1f, b.Progress, "rewound to the start of the backward run");
            Check.True(b.notifyTarget == button && b.notifyMessage == "TweenDone", "the finish message is handed on");
            b.Step(2f, 2f);
            Check.Equal(1, handled, "the handler is handed on");
            Check.Equal(1, receiver.messages, "the message arrives");
            Object.DestroyImmediate(target);
            Object.DestroyImmediate(button);
        }

        [Test]
        public void TweenTriggerDeactivatesOnlyAfterTheNamedDirection()
        {
            // deactivation rule, the tween group of the target (-1: none of any group, 0: the
            // trigger's group, 5: only another group), forward: whether the target ends inactive.
            object[][] cases =
            {
                new object[] { DeactivationRule.DeactivateAfterBackward, 0, false, true },
                new object[] { DeactivationRule.DeactivateAfterBackward, 0, true, false },
                new object[] { DeactivationRule.DeactivateAfterOnward, 0, true, true },
                new object[] { DeactivationRule.NeverDeactivate, 0, true, false },
                new object[] { DeactivationRule.DeactivateAfterOnward, 5, true, true },
                new object[] { DeactivationRule.DeactivateAfterOnward, -1, true, true },
            };
            foreach (object[] c in cases)
            {
                GameObject button = new GameObject("button");
                GameObject target = new GameObject("target");
                int group = (int)c[1];
                RecordingTween tween = group >= 0 ? GroupTween(target, group) : null;
                UITweenTrigger trigger = button.AddComponent<UITweenTrigger>();
                trigger.tweenTarget = target;
                trigger.deactivation = (DeactivationRule)c[0];
                trigger.Play((bool)c[2]);
                string label = c[0] + " group " + group + " forward " + c[2];
                button.SendMessage("Update");
                if (tween != null && group == 0)
                {
                    Check.True(target.activeSelf, label + ": still running");
                    tween.Step(0f, 0f);
                    tween.Step(1.5f, 1.5f);
                    Check.False(tween.enabled, label + ": finished");
                    button.SendMessage("Update");
                }
                Check.Equal((bool)c[3], !target.activeSelf, label + ": deactivated");
                Check.True(trigger.foundTweens == null || !(bool)c[3] || group < 0, label + ": the watch ends");
                Object.DestroyImmediate(target);
                Object.DestroyImmediate(button);
            }
        }

        [Test]
        public void TweenTriggerActivatesAnInactiveTargetOnlyWhenAsked()
        {
            GameObject button = new GameObject("button");
            GameObject target = new GameObject("target");
            RecordingTween tween = GroupTween(target, 0);
            target.SetActive(false);
            UITweenTrigger trigger = button.AddComponent<UITweenTrigger>();
            trigger.tweenTarget = target;
            trigger.OnClicked();
            Check.False(target.activeSelf || tween.enabled, "StayInactive: nothing happens");
            trigger.activation = ActivationRule.ActivateThenPlay;
            trigger.OnClicked();
            Check.True(target.activeSelf && tween.enabled, "activated, then played");
            Object.DestroyImmediate(target);
            Object.DestroyImmediate(button);
        }

        [Test]
        public void AnimationTriggerPlaysBackwardOnHoverEndAndClearsAHalfSetReceiver()
        {
            AnimationClip clip = new AnimationClip();
            clip.name = "slide";
            clip.wrapMode = WrapMode.Once;
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, 1, 1));
            GameObject button = new GameObject("button");
            GameObject moved = new GameObject("moved");
            moved.transform.parent = button.transform;
            Animation animation = moved.AddComponent<Animation>();
            animation.AddClip(clip, clip.name);
            UIAnimationTrigger trigger = button.AddComponent<UIAnimationTrigger>();
            trigger.trigger = UIPlayTrigger.Hover;
            trigger.clipName = "slide";
            trigger.notifyMessage = "OnPlay";
            button.SendMessage(UIKitNames.HoverMessage, false);
            Check.True(trigger.animationTarget == animation, "the animation of a child is found");
            ActiveAnimation player = moved.GetComponent<ActiveAnimation>();
            Check.Equal(PlayDirection.Backward, player.lastDirection, "leaving plays backward");
            Check.Near(1f, animation["slide"].time, 1e-6f, "from the end");
            Check.True(player.notifyTarget == null, "no receiver: the message is not handed on");
            trigger.notifyTarget = button;
            trigger.playDirection = PlayDirection.Backward;
            trigger.OnHoverStateChanged(false);
            Check.Equal(PlayDirection.Onward, player.lastDirection, "Backward negated by a leave plays onward");
            Check.True(player.notifyTarget == button && player.notifyMessage == "OnPlay", "both set: handed on");
            UICamera.SetSelectedTarget(button);
            trigger.Play(true);
            Check.True(UICamera.SelectedTarget == button, "the selection stays without clearSelection");
            trigger.clearSelection = true;
            trigger.Play(true);
            Check.True(UICamera.SelectedTarget == null, "clearSelection clears the own selection before playing");

            GameObject bare = new GameObject("bare");
            UIAnimationTrigger nothing = bare.AddComponent<UIAnimationTrigger>();
            nothing.OnClicked();
            Check.True(nothing.animationTarget == null, "no animation: nothing happens");
            Object.DestroyImmediate(bare);
            Object.DestroyImmediate(button);
        }
    }
}
