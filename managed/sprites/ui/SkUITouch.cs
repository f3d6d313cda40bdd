using QuarnEngine;

/// One touch, or the emulated mouse touch (finger 9999), as the UI items see it.
public struct SkUITouch
{
    public const int MouseFinger = 9999;

    public TouchPhase phase;
    public int touchId;
    public Vector2 position;
    public Vector2 positionDelta;
    public float timeDelta;

    public SkUITouch(TouchPhase phase, int touchId, Vector2 position, Vector2 positionDelta, float timeDelta)
    {
        this.phase = phase;
        this.touchId = touchId;
        this.position = position;
        this.positionDelta = positionDelta;
        this.timeDelta = timeDelta;
    }

    public SkUITouch(Touch touch)
    {
        phase = touch.phase;
        touchId = touch.fingerId;
        position = touch.position;
        positionDelta = touch.deltaPosition;
        timeDelta = touch.deltaTime;
    }

    public override string ToString()
    {
        const string separator = " / ";
        return phase.ToString() + separator + touchId.ToString() + separator + position.ToString() + separator +
               positionDelta.ToString() + separator + timeDelta.ToString();
    }
}
