using QuarnEngine;

/// One touch, or the emulated mouse touch (finger 9999), as the UI items see it.
public struct SkUITouch
{
    /// The touch ID of the mouse pointer's emulated touch.
    public const int MouseFinger = 9999;

    /// The touch's phase this frame: began, moved, stationary or ended.
    public TouchPhase phase;
    /// The finger's ID, or MouseFinger for the mouse.
    public int touchId;
    /// The touch's position in screen pixels.
    public Vector2 position;
    /// How far the touch moved since the last frame, in pixels (for the mouse: the press position minus the
    /// pointer's).
    public Vector2 positionDelta;
    /// The time since the touch's last change, in seconds (for the mouse: the UI's frame time).
    public float timeDelta;

    /// A touch made of its parts.
    public SkUITouch(TouchPhase phase, int touchId, Vector2 position, Vector2 positionDelta, float timeDelta)
    {
        this.phase = phase;
        this.touchId = touchId;
        this.position = position;
        this.positionDelta = positionDelta;
        this.timeDelta = timeDelta;
    }

    /// The UI's copy of an engine touch.
    public SkUITouch(Touch touch)
    {
        phase = touch.phase;
        touchId = touch.fingerId;
        position = touch.position;
        positionDelta = touch.deltaPosition;
        timeDelta = touch.deltaTime;
    }

    /// The phase, ID, position, delta and time, separated by " / ".
    public override string ToString()
    {
        const string separator = " / ";
        return phase.ToString() + separator + touchId.ToString() + separator + position.ToString() + separator +
               positionDelta.ToString() + separator + timeDelta.ToString();
    }
}
