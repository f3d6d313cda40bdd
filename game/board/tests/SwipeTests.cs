using QuarnEngine;
using QuarnEngine.Tests;

namespace GameTests
{
    // Scripted drags through the touch table, as the app shell feeds it (points, y from the top),
    // read by the real detector under an orthographic main camera. Layout.viewHalfWidth is 1, so a swipe needs 0.1 world units.
    public class SwipeTests
    {
        sealed class Drag : System.IDisposable
        {
            readonly GameObject cameraObject, owner;
            public readonly SwipeInput swipe;
            readonly float halfWidth;
            // Touch points per world unit (the touch table counts points; the camera sees pixels).
            public readonly float pointsPerUnit;

            public Drag()
            {
                halfWidth = Layout.viewHalfWidth;
                Layout.viewHalfWidth = 1f;
                cameraObject = new GameObject("swipe camera");
                Camera camera = cameraObject.AddComponent<Camera>();
                camera.orthographic = true;
                camera.orthographicSize = 1f;
                cameraObject.transform.position = new Vector3(0f, 0f, -10f);
                cameraObject.tag = "MainCamera";
                owner = new GameObject("swipe");
                swipe = owner.AddComponent<SwipeInput>();
                swipe.direction = 4;
                Lift();
                Frame(() => Native.Touch(0, TouchPhase.Began, 100f, 100f));
                float pixelsPerPoint = Input.mousePosition.x / 100f;
                Lift();
                Vector3 a = camera.ScreenToWorldPoint(new Vector3(0f, 0f, 10f));
                Vector3 b = camera.ScreenToWorldPoint(new Vector3(100f * pixelsPerPoint, 0f, 10f));
                pointsPerUnit = 100f / (b.x - a.x);
                SwipeInput.tracking = false;
                SwipeInput.points.Clear();
                SwipeInput.lastIndex = -1;
                swipe.direction = 4;
            }

            // One display-link frame: the events, the tick, then the detector's frame.
            public void Frame(System.Action events)
            {
                Native.EndInputFrame();
                if (events != null)
                    events();
                Native.InputTick();
                swipe.Detect();
            }

            void Lift()
            {
                for (int finger = 0; finger < 16; finger++)
                    Native.Touch(finger, TouchPhase.Canceled, 0f, 0f);
                for (int i = 0; i < 3; i++)
                    Frame(null);
            }

            public void Down(float x, float y) { Frame(() => Native.Touch(0, TouchPhase.Began, x, y)); }
            public void MoveTo(float x, float y) { Frame(() => Native.Touch(0, TouchPhase.Moved, x, y)); }
            public void Up(float x, float y) { Frame(() => Native.Touch(0, TouchPhase.Ended, x, y)); }

            public void Dispose()
            {
                Lift();
                Object.DestroyImmediate(owner);
                Object.DestroyImmediate(cameraObject);
                Layout.viewHalfWidth = halfWidth;
            }
        }

        [Test]
        public void ATapOrAPressAndReleaseInOneFrameGiveNoDirection()
        {
            using (Drag d = new Drag())
            {
                d.Down(100f, 100f);
                Check.True(SwipeInput.tracking, "tracking while held");
                d.Up(100f, 100f);
                d.Frame(null);
                Check.Equal(4, d.swipe.direction, "a tap");
                Check.False(SwipeInput.tracking, "idle after the lift");
                Check.Equal(0, SwipeInput.points.Count, "no points kept");

                d.Frame(() =>
                {
                    Native.Touch(0, TouchPhase.Began, 100f, 100f);
                    Native.Touch(0, TouchPhase.Ended, 100f + d.pointsPerUnit, 100f);
                });
                d.Frame(null);
                d.Frame(null);
                Check.Equal(4, d.swipe.direction, "press and release in one frame");
                Check.False(SwipeInput.tracking, "idle again");
                Check.Equal(-1, SwipeInput.lastIndex, "the list is empty");
            }
        }

        [Test]
        public void TheDirectionIsSetOnTheFrameTheDragReachesTheThreshold()
        {
            using (Drag d = new Drag())
            {
                float step = 0.1f * d.pointsPerUnit;
                d.Down(100f, 100f);
                d.MoveTo(100f + 0.98f * step, 100f);
                Check.Equal(4, d.swipe.direction, "just under a tenth of the half width");
                d.MoveTo(100f + 1.02f * step, 100f);
                Check.Equal(1, d.swipe.direction, "crossing it: right, that frame");
                Check.True(SwipeInput.tracking, "still tracking");
                Check.Equal(-1, SwipeInput.lastIndex, "the list restarts");
                d.Up(100f + 1.02f * step, 100f);
                Check.Equal(4, d.swipe.direction, "lifting drops the untaken direction");

                // Exactly vertical drags (dx = 0), as a mouse makes them: touch points count y from
                // the top, so a larger y is down the screen.
                d.Down(100f, 100f);
                d.MoveTo(100f, 100f + 1.02f * step);
                Check.Equal(2, d.swipe.direction, "a vertical drag down the screen");
                d.Up(100f, 100f + 1.02f * step);
                d.Down(100f, 100f);
                d.MoveTo(100f, 100f - 1.02f * step);
                Check.Equal(0, d.swipe.direction, "a vertical drag up the screen");
                d.Up(100f, 100f - 1.02f * step);
            }
        }

        [Test]
        public void DirectionKeysSetTheDirectionOnlyWhileTheBoardTakesAMove()
        {
            int state = GameGlobals.state;
            try
            {
                using (Drag d = new Drag())
                {
                    // Key, expected direction: the arrows and W A S D.
                    object[][] cases =
                    {
                        new object[] { KeyCode.UpArrow, 0 }, new object[] { KeyCode.RightArrow, 1 },
                        new object[] { KeyCode.DownArrow, 2 }, new object[] { KeyCode.LeftArrow, 3 },
                        new object[] { KeyCode.W, 0 }, new object[] { KeyCode.D, 1 },
                        new object[] { KeyCode.S, 2 }, new object[] { KeyCode.A, 3 },
                    };
                    GameGlobals.state = 2;
                    foreach (object[] c in cases)
                    {
                        KeyCode key = (KeyCode)c[0];
                        d.swipe.direction = 4;
                        // Pressed and released between two frames, as a scripted key line is.
                        d.Frame(() => { Native.SetKeyState((int)key, true); Native.SetKeyState((int)key, false); });
                        Check.Equal((int)c[1], d.swipe.direction, key.ToString());
                        d.Frame(null);
                        Check.Equal((int)c[1], d.swipe.direction, key + ": kept until the board takes it");
                    }
                    // Paused (state 4) or over (5), a key is dropped: it would move the board on resuming.
                    foreach (int other in new[] { 4, 5 })
                    {
                        GameGlobals.state = other;
                        d.swipe.direction = 4;
                        d.Frame(() => { Native.SetKeyState((int)KeyCode.LeftArrow, true); Native.SetKeyState((int)KeyCode.LeftArrow, false); });
                        Check.Equal(4, d.swipe.direction, "state " + other);
                    }
                }
            }
            finally
            {
                GameGlobals.state = state;
            }
        }

        [Test]
        public void ADragRightThenUpWithoutLiftingGivesRightThenUp()
        {
            using (Drag d = new Drag())
            {
                float step = 0.1f * d.pointsPerUnit;
                d.Down(100f, 100f);
                d.MoveTo(100f + 1.5f * step, 100f);
                Check.Equal(1, d.swipe.direction, "right");
                // Touch points count y from the top: up the screen is a smaller y.
                d.MoveTo(100f + 1.5f * step, 100f - 0.5f * step);
                Check.Equal(1, d.swipe.direction, "the new swipe is measured from its next sample");
                d.MoveTo(100f + 1.5f * step, 100f - 1.2f * step);
                d.MoveTo(100f + 1.6f * step, 100f - 1.8f * step);
                Check.Equal(0, d.swipe.direction, "then up, with the finger still down");
                d.Up(100f + 1.6f * step, 100f - 1.8f * step);
            }
        }

        [Test]
        public void AnglesFallIntoFortyFiveDegreeSectors()
        {
            // dx, dy (world y up), expected direction.
            float[][] cases =
            {
                new[] { 1f, 0f, 1f }, new[] { 1f, 1f, 1f }, new[] { 1f, -1f, 1f }, new[] { 1f, 1.01f, 0f }, new[] { 1f, -1.01f, 2f },
                new[] { -1f, 0f, 3f }, new[] { -1f, 1f, 3f }, new[] { -1f, -1f, 3f }, new[] { -1f, 1.01f, 0f }, new[] { -1f, -1.01f, 2f },
                new[] { 0f, 1f, 0f }, new[] { 0f, -1f, 2f }, new[] { 0f, 0.001f, 0f }, new[] { 0f, -0.001f, 2f },
                new[] { 0f, 0f, 4f },
            };
            foreach (float[] c in cases)
                Check.Equal((int)c[2], SwipeInput.Classify(c[0], c[1], 4), "dx " + c[0] + " dy " + c[1]);
            Check.Equal(0, SwipeInput.Classify(0f, 1f, 2), "an exactly vertical drag replaces a pending direction");
            Check.Equal(3, SwipeInput.Classify(0f, 0f, 3), "a drag without length keeps it");
        }
    }
}
