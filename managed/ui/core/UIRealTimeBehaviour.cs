using QuarnEngine;

/// Base of the kit's animating behaviours: a per-frame delta on the engine's real-time clock, so
/// motion goes on while the game's time scale is 0. Deltas are whole milliseconds (the remainder
/// carries into the next frame) and at most one second.
public class UIRealTimeBehaviour : MonoBehaviour
{
    float lastRealTime;
    float previousRealTime;
    float lastRealDelta;
    float pendingRealTime;
    bool clockStarted;

    /// The real-time clock's reading, in seconds since start-up, at the last step.
    public float LastRealTime { get { return lastRealTime; } }
    /// The last step's delta in seconds: whole milliseconds, at most 1.
    public float LastRealDelta { get { return lastRealDelta; } }

    /// Restarts the clock from now, so the first step after enabling counts only the time since.
    protected virtual void OnEnable()
    {
        RestartClockAt(Time.realtimeSinceStartup);
    }

    /// Steps the clock to the current real time and returns the delta in seconds (whole
    /// milliseconds, at most 1); call it once a frame.
    protected float AdvanceRealClock()
    {
        return AdvanceRealClockAt(Time.realtimeSinceStartup);
    }

    internal void RestartClockAt(float now)
    {
        clockStarted = true;
        lastRealDelta = 0f;
        previousRealTime = now;
    }

    // The clock step for a given reading of the real-time clock.
    internal float AdvanceRealClockAt(float now)
    {
        lastRealTime = now;
        if (!clockStarted)
        {
            clockStarted = true;
            previousRealTime = now;
            lastRealDelta = 0f;
            return 0f;
        }
        pendingRealTime += Mathf.Max(0f, now - previousRealTime);
        lastRealDelta = 0.001f * Mathf.Round(pendingRealTime * 1000f);
        pendingRealTime -= lastRealDelta;
        // Time beyond one second in one frame is dropped, not spread over later frames.
        if (lastRealDelta > 1f)
            lastRealDelta = 1f;
        previousRealTime = lastRealTime;
        return lastRealDelta;
    }

    internal float PendingRealTime { get { return pendingRealTime; } }
}
