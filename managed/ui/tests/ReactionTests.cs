using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    public class ReactionTests
    {
        [Test]
        public void TintReactionsPressReleaseAndComeBackAtRestWhenDisabled()
        {
            GameObject root = new GameObject("root");
            UITestQuad w = UIFixtures.Widget<UITestQuad>(root, "button", UIFixtures.Material("ui"), 0);
            w.Color = Color.white;
            UITintReaction tint = w.gameObject.AddComponent<UITintReaction>();
            tint.reactionSeconds = 0f;
            tint.OnPressStateChanged(true);
            Check.True(w.Color == tint.pressedValue, "pressed tint: " + w.Color);
            tint.OnPressStateChanged(false);
            Check.True(w.Color == Color.white, "released away from the object: at rest");
            tint.OnHoverStateChanged(true);
            Check.True(w.Color == tint.hoverValue, "hover tint");

            // Disabled mid-tween: straight back to rest.
            tint.reactionSeconds = 1f;
            tint.OnPressStateChanged(true);
            UIColorTween tween = w.GetComponent<UIColorTween>();
            Check.True(tween.enabled, "tweening");
            tint.enabled = false;
            Check.True(w.Color == Color.white && !tween.enabled, "at rest, tween stopped");
            tint.OnPressStateChanged(true);
            Check.False(tween.enabled, "a disabled reaction ignores presses");
            Object.DestroyImmediate(root);

            GameObject bare = new GameObject("bare");
            UITintReaction lost = bare.AddComponent<UITintReaction>();
            CapturedLog log = CapturedLog.Of(() => lost.Capture());
            Check.Equal(1, log.Count(UIKitHelpers.DescribePath(bare) + UIKitNames.NothingToTintWarning), "nothing to tint: " + string.Join("|", log.Texts));
            Check.False(lost.enabled, "and disabled");
            Object.DestroyImmediate(bare);
        }

        [Test]
        public void TintButtonWithItsColliderOffShowsTheDisabledTintAtOnce()
        {
            GameObject root = new GameObject("root");
            UITestQuad w = UIFixtures.Widget<UITestQuad>(root, "button", UIFixtures.Material("ui"), 0);
            w.Color = Color.white;
            BoxCollider box = w.gameObject.AddComponent<BoxCollider>();
            box.enabled = false;
            UITintButton button = w.gameObject.AddComponent<UITintButton>();
            w.gameObject.SendMessage("Start");
            Check.True(w.Color == button.disabledValue, "disabled tint at once: " + w.Color);
            button.reactionSeconds = 0f;
            button.OnHoverStateChanged(true);
            Check.True(w.Color == button.disabledValue, "hover ignored while disabled");
            button.IsEnabled = true;
            UIColorTween tween = w.GetComponent<UIColorTween>();
            Check.True(tween.enabled && tween.durationSeconds == 0.15f, "fades back in 0.15 s");
            Object.DestroyImmediate(root);
        }

        [Test]
        public void OffsetAndScaleReactionsMoveFromTheirRest()
        {
            GameObject go = new GameObject("moved");
            go.transform.localScale = new Vector3(2f, 2f, 2f);
            UIScaleReaction scale = go.AddComponent<UIScaleReaction>();
            scale.reactionSeconds = 0f;
            scale.OnHoverStateChanged(true);
            Check.True((go.transform.localScale - new Vector3(2.2f, 2.2f, 2.2f)).magnitude < 1e-5f, "hover: 1.1 x");
            scale.OnPressStateChanged(true);
            Check.True((go.transform.localScale - new Vector3(2.1f, 2.1f, 2.1f)).magnitude < 1e-5f, "press: 1.05 x");
            UIOffsetReaction offset = go.AddComponent<UIOffsetReaction>();
            offset.OnPressStateChanged(true);
            UIPositionTween move = go.GetComponent<UIPositionTween>();
            Check.True(move.endValue == new Vector3(2f, -2f, 0f), "pressed offset (2, -2, 0)");
            Check.True(move.easing == UITweener.EasingMode.AccelerateDecelerate && move.durationSeconds == 0.2f, "eased over 0.2 s");
            Object.DestroyImmediate(go);
        }
    }
}
