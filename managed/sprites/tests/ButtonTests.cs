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

        [Test]
        public void AMisspeltSpriteNameShowsNoOtherSprite()
        {
            Material material = KitFixtures.SpriteMaterial();
            SkSpriteEntry[] entries = { KitFixtures.Quad("first", 1f, 1f), KitFixtures.Quad("up", 1f, 1f) };
            foreach (SkSpriteEntry e in entries)
                e.material = material;
            SkSpriteCatalog catalog = KitFixtures.Catalog(entries);
            catalog.materials = new Material[] { material };
            GameObject owner = new GameObject("named button");
            SkButton button = owner.AddComponent<SkButton>();
            button.sprite = SkPlainSprite.AddComponent(owner, catalog, 1);
            button.upSpriteName = "up";
            button.downSpriteName = "dwon";
            button.pressedSpriteName = "";
            CapturedLog log = CapturedLog.Of(() => button.ResolveSpriteIds());
            Check.Equal(1, button.upSpriteId, "a name the collection has");
            Check.Equal(-1, button.downSpriteId, "a misspelt name: no sprite, not the first");
            Check.Equal(-1, button.pressedSpriteId, "an empty name");
            Check.Equal(1, log.Texts.Length, "one error");
            Check.True(log.Texts[0].Contains("\"dwon\""), "naming the misspelt name");
            Object.DestroyImmediate(owner);
            KitFixtures.Destroy(catalog);
        }
    }
}
