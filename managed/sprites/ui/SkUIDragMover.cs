using QuarnEngine;

/// Lets the user drag its object: from the press on its item until the touch is lifted, the object
/// follows the pointer in the plane of its own depth, keeping the offset it had at the press. It
/// moves once per input pass of the input manager.
public class SkUIDragMover : SkUIControl
{
    /// The object's offset from the pointer, taken at the press.
    public Vector3 grabOffset = Vector3.zero;
    /// Whether the object follows the pointer.
    public bool isDragging;

    void OnEnable()
    {
        if (sourceItem == null)
            return;
        sourceItem.OnPressStart += BeginDrag;
        sourceItem.OnTouchLift += EndDrag;
    }

    void OnDisable()
    {
        if (sourceItem != null)
        {
            sourceItem.OnPressStart -= BeginDrag;
            sourceItem.OnTouchLift -= EndDrag;
        }
        if (isDragging)
        {
            SkUIInputManager manager = SkUIInputManager.InstanceIfExists;
            if (manager != null)
                manager.OnInputPassDone -= FollowPointer;
            isDragging = false;
        }
    }

    /// Starts following the pointer at each input pass, keeping the object's present offset from it: what a
    /// press on the item does.
    public void BeginDrag()
    {
        if (!isDragging)
            SkUIInputManager.Instance.OnInputPassDone += FollowPointer;
        isDragging = true;
        grabOffset = Vector3.zero;
        Vector3 pointer;
        if (PointerWorldPoint(out pointer))
            grabOffset = transform.position - pointer;
    }

    /// Stops following the pointer: what the touch's lift does.
    public void EndDrag()
    {
        if (!isDragging)
            return;
        SkUIInputManager manager = SkUIInputManager.InstanceIfExists;
        if (manager != null)
            manager.OnInputPassDone -= FollowPointer;
        isDragging = false;
    }

    /// Moves the object to the pointer plus the grab offset, once per input pass while dragging; without a UI
    /// camera for the object's layer the manager logs its error and nothing moves.
    public void FollowPointer()
    {
        Vector3 pointer;
        if (PointerWorldPoint(out pointer))
            transform.position = pointer + grabOffset;
    }

    /// Where the object would go now: the pointer at the object's depth plus the grab offset (the object's own
    /// position when no UI camera sees it).
    public Vector3 PointerWorldPosition
    {
        get
        {
            Vector3 pointer;
            return PointerWorldPoint(out pointer) ? pointer + grabOffset : transform.position;
        }
    }

    // The pointer in world space at the object's depth, through the UI camera of its layer.
    bool PointerWorldPoint(out Vector3 world)
    {
        world = Vector3.zero;
        Camera camera = SkUIInputManager.Instance.GetCameraForObject(gameObject);
        if (camera == null)
            return false;
        Vector2 screen = sourceItem.Touch.position;
        float z = transform.position.z;
        world = camera.ScreenToWorldPoint(new Vector3(screen.x, screen.y, z - camera.transform.position.z));
        world.z = z;
        return true;
    }
}
