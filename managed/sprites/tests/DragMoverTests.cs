using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    public class DragMoverTests
    {
        static SkUITouch Touch(TouchPhase phase, Vector2 at)
        {
            return new SkUITouch(phase, 1, at, Vector2.zero, 0f);
        }

        static SkUIDragMover Mover(int layer)
        {
            GameObject owner = new GameObject("mover");
            owner.SetActive(false);
            owner.layer = layer;
            owner.transform.position = new Vector3(1f, 2f, 5f);
            SkUIDragMover mover = owner.AddComponent<SkUIDragMover>();
            mover.sourceItem = owner.AddComponent<SkUIItem>();
            owner.SetActive(true);
            return mover;
        }

        [Test]
        public void ADragKeepsTheGrabOffsetAndTheDepth()
        {
            SkUIInputManager manager = SkUIInputManager.Instance;
            manager.MultiTouchMode = false;
            GameObject eye = new GameObject("ui eye");
            Camera camera = eye.AddComponent<Camera>();
            camera.orthographic = true;
            camera.orthographicSize = 10f;
            camera.cullingMask = 1 << 9;
            eye.AddComponent<SkUICamera>();
            SkUIDragMover mover = Mover(9);

            Vector3 pressAt = camera.WorldToScreenPoint(new Vector3(0f, 0f, 5f));
            manager.DispatchSinglePointer(Touch(TouchPhase.Began, pressAt), mover.sourceItem);
            Check.True(mover.isDragging, "dragging from the press");
            Check.Near(1f, mover.grabOffset.x, 1e-3f, "the offset x from the pointer to the object");
            Check.Near(2f, mover.grabOffset.y, 1e-3f, "the offset y");
            Check.Near(0f, mover.grabOffset.z, 1e-6f, "no depth offset");

            Vector3 moveTo = camera.WorldToScreenPoint(new Vector3(-3f, 4f, 5f));
            manager.DispatchSinglePointer(Touch(TouchPhase.Moved, moveTo), null);
            mover.FollowPointer();
            Check.Near(-2f, mover.transform.position.x, 1e-3f, "follows with the offset");
            Check.Near(6f, mover.transform.position.y, 1e-3f, "in y too");
            Check.Equal(5f, mover.transform.position.z, "the depth never changes");
            manager.DispatchSinglePointer(Touch(TouchPhase.Ended, moveTo), null);
            Check.False(mover.isDragging, "a lift off the item ends the drag");

            // Disabled mid-drag, then pressed again: a fresh drag with a new offset.
            manager.DispatchSinglePointer(Touch(TouchPhase.Began, moveTo), mover.sourceItem);
            mover.enabled = false;
            Check.False(mover.isDragging, "disabling unhooks the drag");
            manager.DispatchSinglePointer(Touch(TouchPhase.Ended, moveTo), mover.sourceItem);
            mover.enabled = true;
            manager.DispatchSinglePointer(Touch(TouchPhase.Began, pressAt), mover.sourceItem);
            Check.Near(-2f, mover.grabOffset.x, 1e-3f, "the new offset");
            manager.DispatchSinglePointer(Touch(TouchPhase.Ended, pressAt), mover.sourceItem);

            // No UI camera sees layer 10: the manager's error, and the object stays.
            SkUIDragMover unseen = Mover(10);
            CapturedLog log = CapturedLog.Of(() =>
            {
                manager.DispatchSinglePointer(Touch(TouchPhase.Began, pressAt), unseen.sourceItem);
                unseen.FollowPointer();
            });
            Check.Equal(2, log.Count("No UI camera sees the layer of mover"), "the error at the press and the move");
            Check.Equal(new Vector3(1f, 2f, 5f), unseen.transform.position, "not moved");
            manager.DispatchSinglePointer(Touch(TouchPhase.Ended, pressAt), unseen.sourceItem);
            Object.DestroyImmediate(unseen.gameObject);
            Object.DestroyImmediate(mover.gameObject);
            Object.DestroyImmediate(eye);
        }
    }
}
