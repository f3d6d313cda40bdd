// Transforms from scripts: the managed members over the engine's transform component.
using System;
using System.Collections.Generic;

namespace QuarnEngine.Tests
{
    public class TransformTests
    {
        static void Near(Vector3 expected, Vector3 actual, float tolerance, string what)
        {
            Check.Near(expected.x, actual.x, tolerance, what + " x");
            Check.Near(expected.y, actual.y, tolerance, what + " y");
            Check.Near(expected.z, actual.z, tolerance, what + " z");
        }

        // The same rotation (q and -q alike).
        static void SameRotation(Quaternion expected, Quaternion actual, string what)
        {
            float dot = Math.Abs(Quaternion.Dot(expected, actual));
            Check.True(dot > 0.99999f, what + ": expected " + expected + ", got " + actual);
        }

        static Transform New(string name)
        {
            return Native.NewTransform(name, null);
        }

        static Transform New(string name, Transform parent)
        {
            return Native.NewTransform(name, parent);
        }

        [Test]
        public void LocalAndWorldValuesAcrossAParent()
        {
            Transform parent = New("parent");
            parent.position = new Vector3(1f, 2f, 3f);
            parent.rotation = Quaternion.AngleAxis(90f, Vector3.up);
            parent.localScale = new Vector3(2f, 2f, 2f);
            Transform child = New("child", parent);
            child.localPosition = new Vector3(1f, 0f, 0f);

            Check.Equal(parent, child.parent, "parent");
            Check.Equal(parent, child.root, "root");
            Check.Equal(parent, parent.root, "a root is its own root");
            Check.True(parent.parent == null, "no parent at a root");
            // (1, 0, 0) scaled by 2, turned a quarter about y to (0, 0, -2), moved by (1, 2, 3).
            Near(new Vector3(1f, 2f, 1f), child.position, 1e-5f, "world position");
            Near(new Vector3(1f, 2f, 1f), parent.TransformPoint(1f, 0f, 0f), 1e-5f, "TransformPoint");
            Near(new Vector3(1f, 0f, 0f), parent.InverseTransformPoint(child.position), 1e-5f, "InverseTransformPoint");
            Near(new Vector3(0f, 0f, -1f), parent.TransformDirection(Vector3.right), 1e-6f, "TransformDirection");
            Near(Vector3.right, parent.InverseTransformDirection(0f, 0f, -1f), 1e-6f, "InverseTransformDirection");
            Near(new Vector3(2f, 2f, 2f), child.lossyScale, 1e-5f, "lossy scale");
            Near(new Vector3(0f, 0f, -1f), parent.right, 1e-6f, "right");
            Near(Vector3.up, parent.up, 1e-6f, "up");
            Near(Vector3.right, parent.forward, 1e-6f, "forward");

            Vector3 p = new Vector3(0.5f, -1f, 4f);
            Near(child.TransformPoint(p), child.localToWorldMatrix.MultiplyPoint(p), 1e-5f, "local-to-world matrix");
            Near(p, child.worldToLocalMatrix.MultiplyPoint(child.TransformPoint(p)), 1e-5f, "world-to-local matrix");

            child.position = new Vector3(1f, 2f, 5f);
            Near(new Vector3(-1f, 0f, 0f), child.localPosition, 1e-5f, "a world position is stored through the parent");
        }

        [Test]
        public void EulerAnglesAndAxisSetters()
        {
            Transform t = New("t");
            t.eulerAngles = new Vector3(10f, 20f, 30f);
            Near(new Vector3(10f, 20f, 30f), t.eulerAngles, 1e-3f, "world euler angles");
            t.localEulerAngles = new Vector3(-10f, 0f, 0f);
            Near(new Vector3(350f, 0f, 0f), t.localEulerAngles, 1e-3f, "local euler angles in 0..360");

            t.right = new Vector3(0f, 3f, 0f);
            Near(Vector3.up, t.right, 1e-6f, "right set");
            t.up = new Vector3(0f, 0f, 1f);
            Near(Vector3.forward, t.up, 1e-6f, "up set");
            t.forward = new Vector3(-1f, 0f, 0f);
            Near(new Vector3(-1f, 0f, 0f), t.forward, 1e-6f, "forward set");
            Near(Vector3.up, t.up, 1e-6f, "forward set keeps (0, 1, 0) up");
        }

        [Test]
        public void RotateAroundAxisByPiEqualsAHalfTurnAboutTheWorldAxis()
        {
            Vector3[] axes = { Vector3.up, Vector3.right, Vector3.forward, new Vector3(1f, 1f, 0f), new Vector3(0f, -2f, 3f) };
            foreach (Vector3 axis in axes)
            {
                Transform radians = New("radians");
                Transform degrees = New("degrees");
                radians.RotateAround(axis, 3.14159274f);
                degrees.Rotate(axis, 180f, TransformSpace.WorldAxes);
                SameRotation(degrees.rotation, radians.rotation, "axis " + axis);
                SameRotation(Quaternion.AngleAxis(180f, axis), radians.rotation, "half turn about " + axis);
            }
        }

        [Test]
        public void RotateOwnAxesAndWorldAxes()
        {
            Quaternion start = Quaternion.AngleAxis(90f, Vector3.up);
            Quaternion turn = Quaternion.FromEulerDegrees(30f, 0f, 0f);
            // { space, expected rotation }: only exactly OwnAxes turns about the own axes.
            object[][] cases = {
                new object[] { TransformSpace.OwnAxes, start * turn },
                new object[] { TransformSpace.WorldAxes, turn * start },
                new object[] { (TransformSpace)2, turn * start },
            };
            foreach (object[] c in cases)
            {
                Transform t = New("t");
                t.rotation = start;
                t.Rotate(new Vector3(30f, 0f, 0f), (TransformSpace)c[0]);
                SameRotation((Quaternion)c[1], t.rotation, "Rotate " + c[0]);

                Transform a = New("a");
                a.rotation = start;
                a.Rotate(Vector3.right, 30f, (TransformSpace)c[0]);
                SameRotation((Quaternion)c[1], a.rotation, "Rotate about an axis " + c[0]);
            }
            Transform d = New("d");
            d.rotation = start;
            d.Rotate(30f, 0f, 0f);
            SameRotation(start * turn, d.rotation, "three angles default to the own axes");
            Transform l = New("l");
            l.rotation = start;
            l.RotateAroundLocal(Vector3.right, 30f * 0.0174532924f);
            Check.True(l.rotation != start, "RotateAroundLocal turns");
        }

        [Test]
        public void TranslateFollowsTheSpace()
        {
            // { space, expected position } after moving (1, 0, 0) from the origin, turned a quarter about y.
            object[][] cases = {
                new object[] { TransformSpace.WorldAxes, new Vector3(1f, 0f, 0f) },
                new object[] { TransformSpace.OwnAxes, new Vector3(0f, 0f, -1f) },
                new object[] { (TransformSpace)2, new Vector3(0f, 0f, -1f) },
            };
            foreach (object[] c in cases)
            {
                Transform t = New("t");
                t.rotation = Quaternion.AngleAxis(90f, Vector3.up);
                t.Translate(Vector3.right, (TransformSpace)c[0]);
                Near((Vector3)c[1], t.position, 1e-6f, "Translate " + c[0]);
            }
            Transform o = New("o");
            o.rotation = Quaternion.AngleAxis(90f, Vector3.up);
            o.Translate(1f, 0f, 0f);
            Near(new Vector3(0f, 0f, -1f), o.position, 1e-6f, "three floats default to the own axes");

            Transform other = New("other");
            other.rotation = Quaternion.AngleAxis(90f, Vector3.forward);
            Transform r = New("r");
            r.Translate(Vector3.right, other);
            Near(Vector3.up, r.position, 1e-6f, "along another transform's axes");
            r.Translate(1f, 0f, 0f, (Transform)null);
            Near(new Vector3(1f, 1f, 0f), r.position, 1e-6f, "null relativeTo moves along the world axes");
        }

        [Test]
        public void RotateAroundAPoint()
        {
            Transform t = New("t");
            t.position = new Vector3(2f, 0f, 0f);
            t.RotateAround(Vector3.zero, Vector3.up, 90f);
            Near(new Vector3(0f, 0f, -2f), t.position, 1e-5f, "orbited");
            SameRotation(Quaternion.AngleAxis(90f, Vector3.up), t.rotation, "and turned");

            Transform still = New("still");
            still.position = new Vector3(1f, 2f, 3f);
            still.RotateAround(new Vector3(1f, 2f, 3f), Vector3.up, 90f);
            Check.Equal(new Vector3(1f, 2f, 3f), still.position, "the point at the position only turns");
            SameRotation(Quaternion.AngleAxis(90f, Vector3.up), still.rotation, "turned in place");
        }

        [Test]
        public void LookAtCases()
        {
            Transform t = New("t");
            t.position = new Vector3(1f, 1f, 1f);
            t.LookAt(new Vector3(1f, 1f, 5f) + new Vector3(4f, 0f, -4f));
            Near(Vector3.right, t.forward, 1e-6f, "forward onto the target");

            Quaternion before = Quaternion.AngleAxis(33f, Vector3.up);
            t.rotation = before;
            t.LookAt(new Vector3(1f, 1f, 1f));
            Check.Equal(before, t.rotation, "a target at the own position changes nothing");

            // Straight above, parallel to the up vector: the shortest turn of (0, 0, 1) onto up.
            t.LookAt(new Vector3(1f, 9f, 1f));
            SameRotation(Quaternion.FromToRotation(Vector3.forward, Vector3.up), t.rotation, "parallel up falls back");

            Transform target = New("target");
            target.position = new Vector3(1f, 1f, -3f);
            t.LookAt(target);
            Near(new Vector3(0f, 0f, -1f), t.forward, 1e-6f, "at another transform");
            t.rotation = before;
            t.LookAt((Transform)null);
            Check.Equal(before, t.rotation, "a null target changes nothing");
            t.LookAt(target, Vector3.right);
            Near(new Vector3(0f, 0f, -1f), t.forward, 1e-6f, "with an up vector");
        }

        [Test]
        public void GetChildOutOfBoundsThrows()
        {
            Transform parent = New("parent");
            Transform child = New("child", parent);
            Check.Equal(child, parent.GetChild(0), "index 0");
            Check.Equal(1, parent.childCount, "childCount");
            Check.Equal(1, parent.GetChildCount(), "GetChildCount");
            foreach (int index in new int[] { -1, 1, 5 })
            {
                QuarnException e = Check.Throws<QuarnException>(() => parent.GetChild(index), "GetChild(" + index + ")");
                Check.Equal("Transform child out of bounds", e.Message, "message of GetChild(" + index + ")");
            }
        }

        [Test]
        public void EnumeratingChildren()
        {
            Transform parent = New("parent");
            Check.False(parent.GetEnumerator().MoveNext(), "no children: the first MoveNext is false");
            Transform a = New("a", parent);
            Transform b = New("b", parent);
            List<Transform> seen = new List<Transform>();
            foreach (Transform child in parent)
                seen.Add(child);
            Check.Equal(2, seen.Count, "two children");
            Check.Equal(a, seen[0], "first");
            Check.Equal(b, seen[1], "second");

            System.Collections.IEnumerator e = parent.GetEnumerator();
            Check.Throws<QuarnException>(() => { object o = e.Current; }, "Current before MoveNext");
            Check.True(e.MoveNext(), "first MoveNext");
            // The count is read on every MoveNext: a child added meanwhile extends the walk.
            New("c", parent);
            Check.True(e.MoveNext() && e.MoveNext(), "walks on to the added child");
            Check.False(e.MoveNext(), "end");
            e.Reset();
            Check.Throws<QuarnException>(() => { object o = e.Current; }, "Current after Reset");
        }

        [Test]
        public void ParentingKeepsTheWorldPose()
        {
            Transform parent = New("parent");
            parent.position = new Vector3(0f, 5f, 0f);
            parent.rotation = Quaternion.AngleAxis(45f, Vector3.up);
            Transform child = New("child", parent);
            child.localPosition = new Vector3(1f, 0f, 0f);
            Vector3 world = child.position;
            Quaternion worldRotation = child.rotation;

            child.parent = null;
            Check.True(child.parent == null, "a root");
            Near(world, child.position, 1e-5f, "world position kept");
            SameRotation(worldRotation, child.rotation, "world rotation kept");

            child.parent = parent;
            Check.Equal(parent, child.parent, "parented again");
            Near(world, child.position, 1e-5f, "world position kept again");

            Transform[] children = { child, New("b", parent), New("c", parent) };
            Vector3[] positions = new Vector3[3];
            for (int i = 0; i < 3; i++)
            {
                children[i].localPosition = new Vector3(i, 1f, 2f);
                positions[i] = children[i].position;
            }
            parent.DetachChildren();
            Check.Equal(0, parent.childCount, "no children left");
            for (int i = 0; i < 3; i++)
            {
                Check.True(children[i].parent == null, "child " + i + " is a root");
                Near(positions[i], children[i].position, 1e-5f, "child " + i + " kept its world position");
            }
        }

        [Test]
        public void IsChildOfAndFind()
        {
            Transform root = New("root");
            Transform a = New("a", root);
            Transform b = New("b", a);
            Check.True(b.IsChildOf(root), "grandchild");
            Check.True(b.IsChildOf(b), "itself");
            Check.False(root.IsChildOf(b), "not the other way");
            Check.Throws<NullReferenceException>(() => b.IsChildOf(null), "null parent");

            Check.Equal(b, root.Find("a/b"), "path");
            Check.Equal(root.Find("a/b"), root.FindByName("a/b"), "FindByName is Find");
            Check.True(root.Find("a/x") == null, "missing path");
        }

        [Test]
        public void HasChangedIsSetByChangesAndClearedByScripts()
        {
            Transform t = New("t");
            t.hasChanged = false;
            Check.False(t.hasChanged, "cleared");
            t.localPosition = new Vector3(0f, 1f, 0f);
            Check.True(t.hasChanged, "set by a change");
            t.hasChanged = false;
            Check.False(t.hasChanged, "cleared again");
        }

        [Test]
        public void DestroyedTransformThrowsNullReference()
        {
            Transform t = New("doomed");
            Native.DestroyGameObject(t);
            Check.Throws<NullReferenceException>(() => { Vector3 p = t.position; }, "instance call");
            Check.Throws<NullReferenceException>(() => t.TransformPoint(Vector3.zero), "INTERNAL_CALL_ form");
            Check.Throws<NullReferenceException>(() => t.GetChild(0), "GetChild");
            Transform none = null;
            Check.Throws<NullReferenceException>(() => { Vector3 p = none.position; }, "null reference");
        }
    }
}
