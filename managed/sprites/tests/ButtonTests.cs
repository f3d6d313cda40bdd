using System.Collections;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    // The button's coroutines stepped by hand; the presses themselves run on the player
    // (data/tests/sprites).
    public class ButtonTests
    {
        static SkButton MakeButton()
        {
            SkButton button = new GameObject("button").AddComponent<SkButton>();
            button.transform.localScale = new Vector3(2f, 2f, 2f);
            return button;
        }

        [Test]
        public void ZeroTimesFinishInTheFirstStep()
        {
            SkButton button = MakeButton();
            Check.False(button.StartRoutineB(0f).MoveNext(), "a wait of 0 seconds");
            button.scaleTime = 0f;
            Check.False(button.StartRoutineA(new Vector3(1f, 2f, 3f), 1f, 1.2f).MoveNext(), "a scale of time 0");
            Check.True(new Vector3(1.2f, 2.4f, 3.6f) == button.transform.localScale, "the final scale at once");
            KitFixtures.Destroy(button);
        }

        [Test]
        public void APressStoppedFromOutsideClearsTheFlagAndRestoresTheScale()
        {
            SkButton button = MakeButton();
            IEnumerator press = button.MakePressRoutine(-1);
            Check.True(press.MoveNext(), "the press waits for its scale-up");
            Check.True(button.busy, "busy while tracking");
            button.transform.localScale = new Vector3(2.1f, 2.1f, 2.1f);
            ((System.IDisposable)press).Dispose();
            Check.False(button.busy, "disposing the routine clears the flag");
            Check.Equal(new Vector3(2f, 2f, 2f), button.transform.localScale, "and restores the rest scale");

            button.StartCoroutine(button.MakePressRoutine(-1));
            Check.True(button.busy, "a second press");
            button.transform.localScale = new Vector3(2.2f, 2.2f, 2.2f);
            button.enabled = false;
            Check.False(button.busy, "disabling the button ends the press");
            Check.Equal(new Vector3(2f, 2f, 2f), button.transform.localScale, "at the rest scale");
            KitFixtures.Destroy(button);
        }
    }
}
