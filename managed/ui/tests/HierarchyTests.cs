using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    public class HierarchyTests
    {
        [Test]
        public void DepthsCollidersAndActivation()
        {
            GameObject root = new GameObject("root");
            Check.Equal(0, UIKitHelpers.NextFreeDepth(root), "no widgets: depth 0");
            Material m = UIFixtures.Material("ui");
            UIFixtures.Widget<UITestQuad>(root, "a", m, 3);
            UIFixtures.Widget<UITestQuad>(root, "b", m, 7);
            UITestQuad made = UIKitHelpers.CreateWidget<UITestQuad>(root);
            Check.Equal(8, made.Depth, "one past the deepest");
            Check.True(made.transform.localScale == new Vector3(100f, 100f, 1f), "new widgets are 100 px");
            Check.Equal("UITestQuad", made.gameObject.name, "named after the type");

            GameObject button = new GameObject("button");
            button.transform.parent = root.transform;
            button.transform.localScale = Vector3.one;
            UITestQuad face = UIFixtures.Widget<UITestQuad>(button, "face", m, 0);
            face.transform.localScale = new Vector3(48f, 24f, 1f);
            BoxCollider box = UIKitHelpers.FitTriggerCollider(button);
            Check.True(box.size == new Vector3(48f, 24f, 0f), "the widget's size, flat: " + box.size);
            Check.True(box.center == new Vector3(0f, 0f, -0.25f), "pushed back by a quarter per depth: " + box.center);
            Check.True(UIKitHelpers.FitTriggerCollider(button) == box, "an existing box is kept");
            BoxCollider bare = UIKitHelpers.FitTriggerCollider(new GameObject("bare"));
            Check.True(bare.size == Vector3.zero && bare.center == Vector3.zero, "no widgets: a zero box at the origin");
            Object.DestroyImmediate(bare.gameObject);

            Check.True(UIKitHelpers.IsUnder(root.transform, face.transform), "a descendant");
            Check.False(UIKitHelpers.IsUnder(face.transform, root.transform), "not the other way");
            Check.True(UIKitHelpers.IsUnder(root.transform, root.transform), "itself");

            GameObject a = new GameObject("A"), b = new GameObject("B"), holder = new GameObject("holder");
            a.transform.parent = holder.transform;
            b.transform.parent = holder.transform;
            b.SetActive(false);
            UIKitHelpers.SetHierarchyActive(holder, false);
            Check.False(holder.activeSelf, "off");
            Check.True(a.activeSelf, "children keep their own flags");
            UIKitHelpers.SetHierarchyActive(holder, true);
            Check.False(b.activeSelf, "a child switched off on its own while a sibling stayed on stays off");
            a.SetActive(false);
            UIKitHelpers.SetHierarchyActive(holder, true);
            Check.True(a.activeSelf && b.activeSelf, "all children off: all come back");
            Check.Equal("\"root/button\"", UIKitHelpers.DescribePath(button), "the path");
            Object.DestroyImmediate(holder);
            Object.DestroyImmediate(root);
        }
    }
}
