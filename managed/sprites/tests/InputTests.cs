using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    public class InputTests
    {
        // An item that writes its events into a shared log as "<name>:<event>".
        static SkUIItem Item(string name, List<string> log, Transform parent = null)
        {
            GameObject owner = new GameObject(name);
            if (parent != null)
                owner.transform.parent = parent;
            SkUIItem item = owner.AddComponent<SkUIItem>();
            item.OnPressStart += () => log.Add(name + ":start");
            item.OnPressEnd += () => log.Add(name + ":end");
            item.OnTap += () => log.Add(name + ":tap");
            item.OnTouchLift += () => log.Add(name + ":lift");
            return item;
        }

        static SkUITouch Touch(TouchPhase phase, int finger)
        {
            return new SkUITouch(phase, finger, new Vector2(10f, 10f), Vector2.zero, 0f);
        }

        static string Take(List<string> log)
        {
            string text = string.Join(",", log.ToArray());
            log.Clear();
            return text;
        }

        static SkUIInputManager Manager()
        {
            return SkUIInputManager.Instance;
        }

        [Test]
        public void SinglePointerSlidesTapsAndChains()
        {
            var log = new List<string>();
            SkUIItem a = Item("A", log), b = Item("B", log);
            SkUIInputManager manager = Manager();
            manager.DispatchSinglePointer(Touch(TouchPhase.Began, 1), a);
            manager.DispatchSinglePointer(Touch(TouchPhase.Moved, 1), b);
            Check.Equal("A:start,A:end", Take(log), "sliding off A ends its press at once");
            manager.DispatchSinglePointer(Touch(TouchPhase.Ended, 1), b);
            Check.Equal("A:lift", Take(log), "the lift after a slide: no tap, nothing on B");

            manager.DispatchSinglePointer(Touch(TouchPhase.Began, 1), a);
            manager.DispatchSinglePointer(Touch(TouchPhase.Ended, 1), a);
            Check.Equal("A:start,A:end,A:tap,A:lift", Take(log), "a tap");

            // A child of a container that does not accept child presses.
            SkUIItem child = Item("C", log, a.transform);
            child.RefreshParentItem();
            Check.True(child.ParentItem == a, "the nearest item above");
            manager.DispatchSinglePointer(Touch(TouchPhase.Began, 1), child);
            manager.DispatchSinglePointer(Touch(TouchPhase.Ended, 1), child);
            Check.Equal("C:start,C:end,C:tap,C:lift,A:lift", Take(log), "the container gets the lift only");
            Check.False(child.Press(Touch(TouchPhase.Began, 2)) && child.Press(Touch(TouchPhase.Began, 3)), "a pressed item refuses a second press");
            Object.DestroyImmediate(a.gameObject);
            Object.DestroyImmediate(b.gameObject);
        }

        [Test]
        public void MultiTouchReportsTheLatestBeganTouchsItem()
        {
            var log = new List<string>();
            SkUIItem a = Item("A", log), b = Item("B", log);
            SkUIInputManager manager = Manager();
            manager.MultiTouchMode = true;
            SkUITouch[] slots = new SkUITouch[6];
            SkUIItem[] hits = new SkUIItem[6];
            slots[0] = Touch(TouchPhase.Began, 1);
            hits[0] = a;
            manager.DispatchMultiTouch(slots, 1, hits);
            Check.True(manager.PressedItem == a, "one finger on A");
            slots[0] = Touch(TouchPhase.Stationary, 1);
            slots[1] = Touch(TouchPhase.Began, 2);
            hits[1] = b;
            manager.DispatchMultiTouch(slots, 2, hits);
            Check.True(manager.PressedItem == b, "the second finger's item, not the fifth slot's");
            Check.True(a.IsPressed && b.IsPressed, "both pressed");

            slots[1] = Touch(TouchPhase.Ended, 2);
            manager.DispatchMultiTouch(slots, 2, hits);
            Check.True(manager.PressedItem == null, "B lifted");
            Check.Equal("A:start,B:start,B:end,B:tap,B:lift", Take(log), "B's own tap; A still held");

            // Six fingers: the sixth is ignored.
            for (int i = 0; i < 6; i++)
            {
                slots[i] = Touch(TouchPhase.Began, 10 + i);
                hits[i] = i == 5 ? b : a;
            }
            manager.DispatchMultiTouch(slots, 6, hits);
            Check.False(b.IsPressed, "the sixth touch on B is not seen");
            manager.DispatchMultiTouch(slots, 0, hits);
            Check.False(a.IsPressed, "vanished touches end their presses");
            manager.MultiTouchMode = false;
            Object.DestroyImmediate(a.gameObject);
            Object.DestroyImmediate(b.gameObject);
        }

        [Test]
        public void AScrollAreaWithoutACameraSkipsThePress()
        {
            GameObject owner = new GameObject("scroll");
            owner.layer = 30;
            SkUIItem background = owner.AddComponent<SkUIItem>();
            owner.SetActive(false);
            SkUIScrollableArea area = owner.AddComponent<SkUIScrollableArea>();
            area.backgroundItem = background;
            area.contentObject = new GameObject("content");
            area.contentObject.transform.parent = owner.transform;
            owner.SetActive(true);
            area.SetContentLength(10f);
            area.SetVisibleAreaLength(4f);
            string[] errors = CapturedLog.Of(() => background.Press(Touch(TouchPhase.Began, 1))).Texts;
            Check.True(errors.Length == 1 && errors[0].Contains("scroll"), "the camera look-up names the object");
            Check.False(area.NeedsFrames, "no press followed, no exception");
            Object.DestroyImmediate(area.contentObject);
            Object.DestroyImmediate(owner);
        }
    }
}
