using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    public class LayoutTests
    {
        static SkUILayoutRect Layout(string name)
        {
            return new GameObject(name).AddComponent<SkUILayoutRect>();
        }

        static GameObject Attached(SkUILayoutRect layout, string name, Vector3 position, bool left, bool right, bool top, bool bottom)
        {
            GameObject owner = new GameObject(name);
            owner.transform.parent = layout.transform;
            owner.transform.position = position;
            SkUILayoutEntry entry = new SkUILayoutEntry();
            entry.gameObj = owner;
            entry.snapLeft = left;
            entry.snapRight = right;
            entry.snapTop = top;
            entry.snapBottom = bottom;
            layout.layoutEntries.Add(entry);
            return owner;
        }

        static void Near(Vector3 want, Vector3 got, string what)
        {
            Check.True((want - got).magnitude < 1e-5f, what + ": want " + want + ", got " + got);
        }

        [Test]
        public void AReshapeKeepsThePivotTopLeftAndMovesEntriesByTheirEdges()
        {
            SkUILayoutRect layout = Layout("layout");
            var deltas = new List<string>();
            layout.OnReshape += (a, b) => deltas.Add(a + " " + b);
            layout.Reshape(new Vector3(0f, -1f, 0f), new Vector3(1f, 0f, 0f), true);
            Near(new Vector3(0f, -2f, 0f), layout.boundsMin, "grown down");
            Near(new Vector3(2f, 0f, 0f), layout.boundsMax, "grown right");
            Near(Vector3.zero, layout.transform.position, "the pivot stays at the top-left corner");

            GameObject centred = Attached(layout, "centred", new Vector3(1f, -1f, 0f), true, true, false, false);
            GameObject right = Attached(layout, "right", new Vector3(2f, -1f, 0f), false, true, false, false);
            GameObject free = Attached(layout, "free", new Vector3(0.5f, -0.5f, 0f), false, false, false, false);
            layout.Reshape(new Vector3(-1f, 0f, 0f), new Vector3(1f, 0f, 0f), true);
            Near(new Vector3(-1f, 0f, 0f), layout.transform.position, "the pivot moves one unit left");
            Near(new Vector3(0f, -2f, 0f), layout.boundsMin, "left-aligned at 0");
            Near(new Vector3(4f, 0f, 0f), layout.boundsMax, "4 wide");
            Near(new Vector3(1f, -1f, 0f), centred.transform.position, "pinned both ways: the mean of -1 and +1");
            Near(new Vector3(3f, -1f, 0f), right.transform.position, "pinned right: with the right edge");
            Near(new Vector3(0.5f, -0.5f, 0f), free.transform.position, "unpinned: its world place although the pivot moved");

            layout.Reshape(Vector3.zero, new Vector3(2f, 0f, 0f), false);
            Near(new Vector3(3f, -1f, 0f), right.transform.position, "entries not updated keep their places");

            deltas.Clear();
            layout.Refresh();
            Check.Equal(1, deltas.Count, "a refresh reports once");
            Check.Equal(Vector3.zero + " " + Vector3.zero, deltas[0], "with zero deltas");
            Near(new Vector3(3f, -1f, 0f), right.transform.position, "and moves nothing");
            Check.Equal(3, layout.EntryCount, "three entries");

            layout.FitToCollider();
            Check.False(layout.fitCollider, "no box collider: nothing");
            Object.DestroyImmediate(layout.gameObject);
        }

        [Test]
        public void FitToColliderTakesTheBoxAndKeepsChildrenInPlace()
        {
            SkUILayoutRect layout = Layout("fit");
            BoxCollider box = layout.gameObject.AddComponent<BoxCollider>();
            box.center = new Vector3(1f, 1f, 0f);
            box.size = new Vector3(4f, 2f, 1f);
            GameObject child = new GameObject("child");
            child.transform.parent = layout.transform;
            child.transform.position = new Vector3(0.5f, 0.5f, 0f);
            layout.FitToCollider();
            Check.True(layout.fitCollider, "kept in step from now on");
            Near(new Vector3(-1f, 2f, 0f), layout.transform.position, "the pivot at the box's upper-left corner");
            Near(new Vector3(0f, -2f, -0.5f), layout.boundsMin, "region's lower-left-near corner");
            Near(new Vector3(4f, 0f, 0.5f), layout.boundsMax, "region's upper-right-far corner");
            Near(new Vector3(0.5f, 0.5f, 0f), child.transform.position, "the child stays");
            Near(new Vector3(1f, 1f, 0f), layout.transform.TransformPoint(box.center), "the collider stays");
            layout.Reshape(Vector3.zero, new Vector3(1f, 0f, 0f), true);
            Check.Equal(5f, box.size.x, "the collider follows a reshape");
            Object.DestroyImmediate(layout.gameObject);
        }

        // A vertical stack of the given height (pivot at the origin) with its nested layouts.
        static SkUILayoutStack Stack(float height, Vector2 margin, float spacing)
        {
            SkUILayoutStack stack = new GameObject("stack").AddComponent<SkUILayoutStack>();
            stack.boundsMin = new Vector3(0f, -height, 0f);
            stack.boundsMax = new Vector3(3f, 0f, 0f);
            stack.margin = margin;
            stack.spacing = spacing;
            return stack;
        }

        static SkUILayoutRect Add(SkUILayoutStack stack, SkUILayoutEntry entry)
        {
            SkUILayoutRect nested = Layout("entry " + stack.EntryCount);
            stack.AddLayout(nested, entry);
            return nested;
        }

        static string Spans(SkUILayoutStack stack)
        {
            var spans = new List<string>();
            foreach (SkUILayoutEntry entry in stack.layoutEntries)
                spans.Add(entry.layout.GetMaxBounds().y.ToString("0.###") + ".." + entry.layout.GetMinBounds().y.ToString("0.###"));
            return string.Join(" ", spans.ToArray());
        }

        [Test]
        public void AStackSharesItsLengthByFixedPercentAndWeightedEntries()
        {
            SkUILayoutStack stack = Stack(10f, new Vector2(0f, 1f), 1f);
            int changes = 0;
            stack.OnLayoutChanged += () => changes++;
            for (int i = 0; i < 3; i++)
                Add(stack, new SkUILayoutEntry());
            Check.Equal("-1..-3 -4..-6 -7..-9", Spans(stack), "three weight-1 entries of 2 each");
            Check.Equal(10f, stack.ContentSize.y, "2 margins + 2 gaps + 3 x 2");
            Check.Equal(3f, stack.ContentSize.x, "the region's width across");
            Check.Equal(3, changes, "each add arranges and reports");
            Check.Equal(3f, stack.layoutEntries[0].layout.GetMaxBounds().x - stack.layoutEntries[0].layout.GetMinBounds().x, "entries span the width");

            GameObject stranger = new GameObject("stranger");
            SkUILayoutRect notAnEntry = stranger.AddComponent<SkUILayoutRect>();
            stack.RemoveLayout(notAnEntry);
            Check.Equal(4, changes, "removing a stranger still re-arranges");
            Check.Equal(3, stack.EntryCount, "and removes nothing");
            SkUILayoutRect first = stack.layoutEntries[0].layout;
            stack.RemoveLayout(first);
            Check.True(first.transform.parent == null, "a removed layout is detached");
            Check.Equal("-1..-4.5 -5.5..-9", Spans(stack), "the two left share 7");
            Object.DestroyImmediate(stranger);
            Object.DestroyImmediate(first.gameObject);
            Object.DestroyImmediate(stack.gameObject);

            stack = Stack(8f, Vector2.zero, 0f);
            SkUILayoutEntry half = new SkUILayoutEntry();
            half.sizePercent = 50f;
            SkUILayoutEntry otherHalf = new SkUILayoutEntry();
            otherHalf.sizePercent = 50f;
            Add(stack, half);
            Add(stack, otherHalf);
            Check.Equal("0..-4 -4..-6", Spans(stack), "50 % of 8, then 50 % of the remaining half");
            Object.DestroyImmediate(stack.gameObject);

            stack = Stack(8f, Vector2.zero, 0f);
            SkUILayoutRect fixedOne = Layout("fixed");
            fixedOne.boundsMin = new Vector3(0f, -3f, 0f);
            stack.AddLayout(fixedOne, SkUILayoutEntry.FixedSizeEntry());
            SkUILayoutEntry heavy = new SkUILayoutEntry();
            heavy.weight = 4f;
            Add(stack, heavy);
            Add(stack, new SkUILayoutEntry());
            Check.Equal("0..-3 -3..-7 -7..-8", Spans(stack), "fixed 3, then 5 shared 4:1");
            Object.DestroyImmediate(stack.gameObject);

            stack = Stack(4f, Vector2.zero, 0f);
            stack.contentSize = new Vector2(7f, 7f);
            stack.Refresh();
            Check.Equal(new Vector2(7f, 7f), stack.ContentSize, "an empty stack keeps its content size");
            Object.DestroyImmediate(stack.gameObject);
        }

        [Test]
        public void AHorizontalStackRunsLeftToRight()
        {
            SkUILayoutStack stack = Stack(2f, new Vector2(1f, 0f), 0.5f);
            stack.horizontal = true;
            stack.boundsMax = new Vector3(10f, 0f, 0f);
            SkUILayoutRect a = Add(stack, new SkUILayoutEntry()), b = Add(stack, new SkUILayoutEntry());
            Near(new Vector3(1f, -2f, 0f), a.GetMinBounds(), "after the left margin, full height");
            Near(new Vector3(4.75f, 0f, 0f), a.GetMaxBounds(), "half of 7.5");
            Near(new Vector3(5.25f, -2f, 0f), b.GetMinBounds(), "after the spacing");
            Near(new Vector3(9f, 0f, 0f), b.GetMaxBounds(), "up to the right margin");
            Check.Equal(new Vector2(10f, 2f), stack.ContentSize, "margins, spacing and lengths along; the height across");
            Object.DestroyImmediate(stack.gameObject);

            stack = Stack(2f, new Vector2(1f, 0f), 0f);
            stack.horizontal = true;
            stack.expandAcross = false;
            stack.boundsMax = new Vector3(10f, 0f, 0f);
            a = Add(stack, new SkUILayoutEntry());
            Near(new Vector3(1f, -1f, 0f), a.GetMinBounds(), "its own height of 1 kept across");
            Near(new Vector3(9f, 0f, 0f), a.GetMaxBounds(), "the whole free width along");
            Object.DestroyImmediate(stack.gameObject);
        }

        [Test]
        public void ScrollAreaTakesItsLengthsFromTheLayouts()
        {
            GameObject owner = new GameObject("area");
            owner.SetActive(false);
            SkUIScrollableArea area = owner.AddComponent<SkUIScrollableArea>();
            area.contentObject = new GameObject("content");
            area.contentObject.transform.parent = owner.transform;
            SkUILayoutStack stack = Stack(10f, new Vector2(0f, 1f), 1f);
            SkUILayoutRect window = Layout("window");
            area.contentGroup = stack;
            // Linked through the setter while disabled: listened to at once, and only once after the
            // enable.
            area.SetVisibleAreaLayout(window);
            owner.SetActive(true);
            area.SetVisibleAreaLength(4f);
            for (int i = 0; i < 3; i++)
                Add(stack, new SkUILayoutEntry());
            Check.Equal(10f, area.GetContentLength(), "the stack's content size along the axis");
            stack.Reshape(new Vector3(0f, -5f, 0f), Vector3.zero, true);
            Check.Near(15f, area.GetContentLength(), 1e-5f, "a taller stack");
            window.Reshape(new Vector3(0f, -2f, 0f), Vector3.zero, true);
            Check.Equal(6f, area.GetVisibleAreaLength(), "a window 2 taller, counted once");

            area.SetContentGroup(null);
            stack.Reshape(new Vector3(0f, 5f, 0f), Vector3.zero, true);
            Check.Near(15f, area.GetContentLength(), 1e-5f, "an unlinked stack changes nothing");
            window.Reshape(new Vector3(0f, -1f, 0f), Vector3.zero, true);
            Check.Equal(7f, area.GetVisibleAreaLength(), "the window stays linked");
            owner.SetActive(false);
            window.Reshape(new Vector3(0f, -1f, 0f), Vector3.zero, true);
            Check.Equal(7f, area.GetVisibleAreaLength(), "a disabled area does not listen");
            Object.DestroyImmediate(owner);
            Object.DestroyImmediate(stack.gameObject);
            Object.DestroyImmediate(window.gameObject);
        }
    }
}
