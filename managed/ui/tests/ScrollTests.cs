using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    public class ScrollTests
    {
        static UITestQuad Quad(GameObject parent, string name, float w, float h, int pivot)
        {
            UITestQuad q = UIFixtures.Widget<UITestQuad>(parent, name, UIFixtures.Material("ui"), 0);
            q.Pivot = pivot;
            q.transform.localPosition = Vector3.zero;
            q.transform.localScale = new Vector3(w, h, 1f);
            return q;
        }

        [Test]
        public void AScrollBarLaysOutItsThumbAndNotifiesOnChange()
        {
            GameObject go = new GameObject("bar");
            try
            {
                UIScrollBar bar = go.AddComponent<UIScrollBar>();
                int changes = 0;
                bar.changedHandler += b => ++changes;
                bar.ScrollFraction = 1.5f;
                bar.ScrollFraction = 1f;
                Check.Equal(1f, bar.ScrollFraction, "clamped");
                Check.Equal(1, changes, "one change for 1.5 then 1");
                bar.ScrollFraction = float.NaN;
                Check.Equal(0f, bar.ScrollFraction, "NaN sets 0");
                bar.ScrollFraction = float.NaN;
                Check.Equal(2, changes, "one change, then none for a second NaN");

                bar.TrackWidget = Quad(go, "track", 200f, 20f, UIPivot.Left);
                bar.ThumbWidget = Quad(go, "thumb", 10f, 10f, UIPivot.Left);
                bar.ThumbFraction = 0.25f;
                bar.ScrollFraction = 0.5f;
                Check.True(bar.LayoutPending, "setters only mark the layout");
                bar.Update();
                Transform thumb = bar.ThumbWidget.transform;
                Check.True(thumb.localScale == new Vector3(50f, 20f, 1f), "a quarter of the track: " + thumb.localScale);
                Check.Equal(75f, thumb.localPosition.x, "halfway along the rest");
                bar.ValueFlipped = true;
                bar.ScrollFraction = 0f;
                bar.Update();
                Check.Equal(150f, thumb.localPosition.x, "flipped: value 0 at the far end");

                // Turning a wide track upright swaps its scale and lays out at once.
                bar.ValueFlipped = false;
                bar.Orientation = ScrollBarOrientation.TopToBottom;
                Check.True(bar.TrackWidget.transform.localScale == new Vector3(20f, 200f, 1f), "swapped");
                Check.False(bar.LayoutPending, "laid out");
                Check.Equal(0f, thumb.localPosition.y, "value 0 at the top");
                bar.ScrollFraction = 1f;
                bar.Update();
                Check.Equal(-150f, thumb.localPosition.y, "value 1 at the bottom");

                bar.Opacity = 0f;
                Check.False(bar.ThumbWidget.gameObject.activeSelf || bar.TrackWidget.gameObject.activeSelf, "faded out: off");
                bar.Opacity = 1f;
                Check.True(bar.ThumbWidget.gameObject.activeSelf && bar.TrackWidget.gameObject.activeSelf, "back on");
            }
            finally
            {
                Object.DestroyImmediate(go);
            }
        }

        [Test]
        public void PressingTheTrackMovesTheThumbToThePointer()
        {
            UIEventScene s = new UIEventScene("events", 0f, -1);
            try
            {
                GameObject go = UIKitHelpers.CreateChild(s.root);
                UIScrollBar bar = go.AddComponent<UIScrollBar>();
                bar.TrackWidget = Quad(go, "track", 200f, 20f, UIPivot.Left);
                bar.ThumbWidget = Quad(go, "thumb", 10f, 10f, UIPivot.Left);
                bar.ThumbFraction = 0.25f;
                bar.ScrollFraction = 0.5f;
                UIKitHelpers.FitTriggerCollider(bar.TrackWidget.gameObject);
                bar.Start();
                int released = 0;
                bar.releasedHandler += () => ++released;
                // The track spans 0..200 px from the bar; the thumb's 50 px leave 150 of travel
                // whose middle is the track's: its left end is value 0, 175 px is value 1.
                s.events.ProcessTouch(1, s.At(1f, 0f), 1, TouchPhase.Began);
                Check.Equal(0f, bar.ScrollFraction, "pressed at the left end");
                Check.Equal(0, released, "not yet released");
                s.events.ProcessTouch(1, s.At(1f, 0f), 1, TouchPhase.Ended);
                Check.Equal(1, released, "the release is reported");
                s.events.ProcessTouch(2, s.At(175f, 0f), 1, TouchPhase.Began);
                Check.Equal(1f, bar.ScrollFraction, "pressed at the far end of the travel");
                s.events.ProcessTouch(2, s.At(150f, 0f), 1, TouchPhase.Moved);
                Check.Equal(1f, bar.ScrollFraction, "25 px: not a drag yet (40 px), the value stays");
                s.events.ProcessTouch(2, s.At(50f, 0f), 1, TouchPhase.Moved);
                Check.True(Mathf.Abs(bar.ScrollFraction - 1f / 6f) < 1e-5f, "dragged to 50 px: " + bar.ScrollFraction);
                s.events.ProcessTouch(2, s.At(50f, 0f), 1, TouchPhase.Ended);
                Check.Equal(2, released, "each press's release");
            }
            finally
            {
                s.Dispose();
            }
        }

        // A 40 x 40 clip over content 40 wide and 80 tall whose top edge lies on the clip's top.
        static UIScrollPanel Content(UIEventScene s, out GameObject item)
        {
            GameObject area = new GameObject("area");
            area.transform.parent = s.root.transform;
            area.transform.localPosition = Vector3.zero;
            area.transform.localScale = Vector3.one;
            UIDrawPanel panel = area.AddComponent<UIDrawPanel>();
            panel.ClipMode = UIClipMode.Masked;
            panel.ClipRegion = new Vector4(0f, 0f, 40f, 40f);
            UIScrollPanel scroll = area.AddComponent<UIScrollPanel>();
            item = new GameObject("item");
            item.transform.parent = area.transform;
            item.transform.localPosition = new Vector3(0f, 20f, 0f);
            item.transform.localScale = Vector3.one;
            Quad(item, "face", 40f, 80f, UIPivot.Top);
            UIKitHelpers.FitTriggerCollider(item);
            item.AddComponent<UIPanelDragRelay>().scrollPanel = scroll;
            item.AddComponent<UIEventRecorder>();
            return scroll;
        }

        [Test]
        public void ContentCoveringTheClipGivesAFullThumbAtZero()
        {
            UIEventScene s = new UIEventScene("events", 0f, -1);
            try
            {
                GameObject item;
                UIScrollPanel scroll = Content(s, out item);
                scroll.horizontalBar = new GameObject("h").AddComponent<UIScrollBar>();
                scroll.verticalBar = new GameObject("v").AddComponent<UIScrollBar>();
                scroll.horizontalBar.transform.parent = s.root.transform;
                scroll.verticalBar.transform.parent = s.root.transform;
                scroll.horizontalBar.ThumbFraction = 0.3f;
                scroll.horizontalBar.ScrollFraction = 0.7f;
                scroll.UpdateScrollBars(true);
                Check.Equal(1f, scroll.horizontalBar.ThumbFraction, "exactly covered across: thumb 1");
                Check.Equal(0f, scroll.horizontalBar.ScrollFraction, "and value 0");
                Check.Equal(0.5f, scroll.verticalBar.ThumbFraction, "half the height shows");
                Check.True(Mathf.Abs(scroll.verticalBar.ScrollFraction) < 1e-6f, "at the top: " + scroll.verticalBar.ScrollFraction);
                Check.False(scroll.NeedsHorizontalScroll(), "nothing to scroll across");
                Check.True(scroll.NeedsVerticalScroll(), "down there is");
            }
            finally
            {
                s.Dispose();
            }
        }

        [Test]
        public void AClipOfNoSizeScrollsContentPastHalfTheScreen()
        {
            // Content centred on a panel whose clip has no size (the whole 640 x 960 screen):
            // width, height, whether it can scroll. Half the screen is 320 across and 480 down.
            object[][] cases =
            {
                new object[] { 600f, 900f, false },
                new object[] { 600f, 1200f, true },
                new object[] { 600f, 1900f, true },
                new object[] { 700f, 900f, true },
                new object[] { 1270f, 900f, true },
            };
            foreach (object[] c in cases)
            {
                GameObject area = new GameObject("area");
                try
                {
                    UIDrawPanel panel = area.AddComponent<UIDrawPanel>();
                    panel.ClipRegion = Vector4.zero;
                    UIScrollPanel scroll = area.AddComponent<UIScrollPanel>();
                    scroll.dragOnlyIfOverflowing = true;
                    Quad(area, "content", (float)c[0], (float)c[1], UIPivot.Center);
                    string label = c[0] + " x " + c[1] + " on " + Screen.width + " x " + Screen.height;
                    Check.Equal((bool)c[2], scroll.CanScroll(), label);
                }
                finally
                {
                    Object.DestroyImmediate(area);
                }
            }
        }

        [Test]
        public void APendingResetBringsContentAndClipBackToTheTopLeft()
        {
            UIEventScene s = new UIEventScene("events", 0f, -1);
            try
            {
                GameObject item;
                UIScrollPanel scroll = Content(s, out item);
                scroll.MoveBy(new Vector3(0f, 30f, 0f));
                Check.Equal(-30f, scroll.ClipPanel.ClipRegion.y, "the clip moved the other way");
                scroll.pendingReset = true;
                scroll.Step(0f);
                Check.False(scroll.pendingReset, "done once");
                // The whole reset moves the content with the clip; the clip alone would leave the
                // content 30 px up under a window that no longer shows its top.
                Check.True(Mathf.Abs(scroll.transform.localPosition.y) < 1e-4f, "content back: " + scroll.transform.localPosition.y);
                Check.True(Mathf.Abs(scroll.ClipPanel.ClipRegion.y) < 1e-4f, "clip back: " + scroll.ClipPanel.ClipRegion.y);
            }
            finally
            {
                s.Dispose();
            }
        }

        [Test]
        public void ADragPastTheTopMovesHalfAsFarAndSpringsBack()
        {
            UIEventScene s = new UIEventScene("events", 0f, -1);
            try
            {
                GameObject item;
                UIScrollPanel scroll = Content(s, out item);
                Transform area = scroll.transform;
                s.events.touchDragDistance = 4f;
                s.events.touchClickDistance = 10f;
                // Touches reach the panel through the item's relay. The drag starts after 6 px
                // (smooth start: measured from there); pulling the content down moves it 4 px
                // while it is inside, then half of the next 10 px.
                s.events.ProcessTouch(1, s.At(0f, 8f), 1, TouchPhase.Began);
                Check.True(scroll.Pressed, "pressed through the relay");
                s.events.ProcessTouch(1, s.At(0f, 2f), 1, TouchPhase.Moved);
                Check.Equal(0f, area.localPosition.y, "the drag starts where the threshold was passed");
                s.events.ProcessTouch(1, s.At(0f, -2f), 1, TouchPhase.Moved);
                Check.True(Mathf.Abs(area.localPosition.y + 4f) < 1e-3f, "inside: the whole 4 px: " + area.localPosition.y);
                s.events.ProcessTouch(1, s.At(0f, -12f), 1, TouchPhase.Moved);
                Check.True(Mathf.Abs(area.localPosition.y + 9f) < 1e-3f, "past the top: 5 of 10 px: " + area.localPosition.y);
                Vector4 clip = scroll.ClipPanel.ClipRegion;
                Check.True(Mathf.Abs(clip.y - 9f) < 1e-3f, "the clip moved the other way: " + clip.y);
                s.events.ProcessTouch(1, s.At(0f, -12f), 1, TouchPhase.Ended);
                Check.False(scroll.Pressed, "released");
                Check.False(UIEventRecorder.log.Contains("click:item"), "a drag past the click distance does not click");

                UIPanelSpring spring = area.GetComponent<UIPanelSpring>();
                Check.True(spring != null && spring.enabled, "the release springs back");
                Check.Equal(13f, spring.stiffness, "with strength 13");
                float last = area.localPosition.y;
                int frames = 0;
                while (spring.enabled && frames < 200)
                {
                    spring.Step(1f / 60f);
                    Check.True(area.localPosition.y >= last, "back up, never past: " + area.localPosition.y);
                    last = area.localPosition.y;
                    ++frames;
                }
                Check.True(frames > 3 && !spring.enabled, "arrived over several frames: " + frames);
                Check.True(Mathf.Abs(area.localPosition.y) < 1e-4f, "back: " + area.localPosition.y);
                Check.True(Mathf.Abs(scroll.ClipPanel.ClipRegion.y) < 1e-3f, "the clip too: " + scroll.ClipPanel.ClipRegion.y);
            }
            finally
            {
                s.Dispose();
            }
        }
    }
}
