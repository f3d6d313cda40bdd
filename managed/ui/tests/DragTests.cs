using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    public class DragTests
    {
        // A 20 x 20 handle at the screen centre that drags a window standing beside it.
        static UIDragTransform Handle(UIEventScene s, out Transform window)
        {
            GameObject handle = s.Button("handle", 0f, 0f, 20f, 20f, 0);
            GameObject w = new GameObject("window");
            w.transform.parent = s.root.transform;
            w.transform.localPosition = new Vector3(100f, 0f, 0f);
            w.transform.localScale = Vector3.one;
            UITestQuad face = UIFixtures.Widget<UITestQuad>(w, "window face", UIFixtures.Material("ui"), 0);
            face.transform.localScale = new Vector3(16f, 16f, 1f);
            window = w.transform;
            UIDragTransform drag = handle.AddComponent<UIDragTransform>();
            drag.movedTransform = window;
            s.events.touchDragDistance = 4f;
            return drag;
        }

        [Test]
        public void ADraggedWindowFollowsTheFingerOnItsFreeAxes()
        {
            UIEventScene s = new UIEventScene("drag", 0f, -1);
            try
            {
                Transform window;
                UIDragTransform drag = Handle(s, out window);
                drag.axisWeights = new Vector3(1f, 0f, 1f);
                drag.inertia = DragInertia.Stop;
                s.events.ProcessTouch(1, s.At(0f, 0f), 1, TouchPhase.Began);
                Check.True(drag.Pressed, "pressed");
                s.events.ProcessTouch(1, s.At(3f, 1f), 1, TouchPhase.Moved);
                Check.Equal("100,0", window.localPosition.x + "," + window.localPosition.y, "inside the drag distance: still");
                s.events.ProcessTouch(1, s.At(10f, 7f), 1, TouchPhase.Moved);
                Check.Equal("110,0", window.localPosition.x + "," + window.localPosition.y, "by the finger's x, never along y");
                s.events.ProcessTouch(1, s.At(25f, 20f), 1, TouchPhase.Moved);
                Check.Equal("125,0", window.localPosition.x + "," + window.localPosition.y, "still following");
                Check.True(drag.Momentum == Vector3.zero, "Stop: drags build no momentum");
                s.events.ProcessTouch(1, s.At(25f, 20f), 1, TouchPhase.Ended);
                drag.Step(0.5f);
                Check.True(Mathf.Abs(window.localPosition.x - 125f) < 0.001f, "nothing glides after the release: " + window.localPosition.x);
                Check.Equal(0, UIEventRecorder.log.FindAll(e => e.StartsWith("click")).Count, "the drag clicked nothing");
            }
            finally
            {
                s.Dispose();
            }
        }

        [Test]
        public void ADraggedWindowGlidesAfterTheRelease()
        {
            UIEventScene s = new UIEventScene("glide", 0f, -1);
            try
            {
                Transform window;
                UIDragTransform drag = Handle(s, out window);
                s.events.ProcessTouch(1, s.At(0f, 0f), 1, TouchPhase.Began);
                s.events.ProcessTouch(1, s.At(10f, 0f), 1, TouchPhase.Moved);
                s.events.ProcessTouch(1, s.At(20f, 0f), 1, TouchPhase.Moved);
                Check.True(drag.Momentum.x > 0f, "momentum along the drag: " + drag.Momentum);
                s.events.ProcessTouch(1, s.At(20f, 0f), 1, TouchPhase.Ended);
                drag.Step(0.1f);
                Check.True(window.localPosition.x > 120f, "it glides on: " + window.localPosition.x);
                float before = drag.Momentum.magnitude;
                drag.Step(0.1f);
                Check.True(drag.Momentum.magnitude < before, "and slows down");

                // The wheel pushes against its own sign.
                drag.wheelSensitivity = 1f;
                drag.OnScrollWheel(1f);
                for (int i = 0; i < 200; ++i)
                    drag.Step(0.05f);
                float rest = window.localPosition.x;
                drag.OnScrollWheel(1f);
                drag.Step(0.05f);
                Check.True(window.localPosition.x < rest, "a wheel turn up moves it left: " + rest + " -> " + window.localPosition.x);
            }
            finally
            {
                s.Dispose();
            }
        }

        static UIViewDragger ViewDragger(out GameObject eye, out GameObject content)
        {
            content = new GameObject("view content");
            UITestQuad q = UIFixtures.Widget<UITestQuad>(content, "view area", UIFixtures.Material("ui"), 0);
            q.transform.localPosition = Vector3.zero;
            q.transform.localScale = new Vector3(2000f, 2000f, 1f);
            eye = new GameObject("view eye");
            eye.SetActive(false);
            Camera cam = eye.AddComponent<Camera>();
            cam.orthographic = true;
            cam.orthographicSize = 480f;
            eye.transform.position = new Vector3(0f, 0f, -10f);
            UIViewDragger dragger = eye.AddComponent<UIViewDragger>();
            dragger.boundsRoot = content.transform;
            eye.SetActive(true);
            dragger.Start();
            return dragger;
        }

        [Test]
        public void AViewDraggerIgnoresTheFirstDragAndSpringsBackIntoItsBounds()
        {
            GameObject eye, content;
            UIViewDragger dragger = ViewDragger(out eye, out content);
            try
            {
                Check.True(dragger.enabled, "a bounds root: enabled");
                dragger.Press(true);
                dragger.Drag(new Vector2(10f, 0f));
                Check.Equal(0f, eye.transform.position.x, "smooth start: the first drag moves nothing");
                dragger.Drag(new Vector2(10f, 5f));
                Check.Equal("-10,-5", eye.transform.position.x + "," + eye.transform.position.y, "against the finger");

                // Far outside the content, the release springs the camera back on real time.
                dragger.Drag(new Vector2(-3000f, 0f));
                dragger.Press(false);
                SpringPosition sp = eye.GetComponent<SpringPosition>();
                Check.True(sp != null && sp.enabled && sp.inWorldSpace && sp.useRealTime, "a world-space real-time spring");
                // The content spans x -1000..1000; the view is 640 wide.
                Check.Equal("680,-5", sp.targetPosition.x + "," + sp.targetPosition.y, "to the content's right edge");
                Check.Equal(13f, sp.stiffness, "of strength 13");
            }
            finally
            {
                Object.DestroyImmediate(eye);
                Object.DestroyImmediate(content);
            }
        }

        [Test]
        public void AViewDraggerWithoutBoundsSaysSoAndSwitchesOff()
        {
            GameObject eye = new GameObject("lost eye");
            try
            {
                eye.AddComponent<Camera>();
                UIViewDragger dragger = null;
                CapturedLog log = CapturedLog.Of(() => dragger = eye.AddComponent<UIViewDragger>());
                Check.False(dragger.enabled, "disabled");
                Check.True(log.Texts.Length == 1 && log.Texts[0].Contains("\"lost eye\"") &&
                           log.Texts[0].Contains(UIKitNames.ViewDraggerNeedsBoundsMessage), "the error names the object: " + string.Join("|", log.Texts));

                // A relay under the dragger finds it and hands it the messages.
                GameObject item = new GameObject("relay item");
                item.transform.parent = eye.transform;
                UIViewDragRelay relay = item.AddComponent<UIViewDragRelay>();
                relay.Start();
                Check.True(relay.viewDragger == dragger, "found above");
            }
            finally
            {
                Object.DestroyImmediate(eye);
            }
        }
    }
}
