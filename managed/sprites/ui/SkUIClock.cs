using QuarnEngine;

/// A frame time for the UI that ignores the engine's time scale, so that menus keep moving while
/// the game is paused with a time scale of zero. The UI's input pass steps it once per frame.
public static class SkUIClock
{
    static double lastRealTime;
    static float frameTime = 1f / 60f;

    /// The UI's frame time in seconds: the engine's frame time without the time scale, or real time (at most
    /// 1/15 s) while the time scale is near zero.
    public static float deltaTime
    {
        get { return frameTime; }
    }

    /// Starts the clock from the real time now, at the engine's longest frame time.
    public static void Init()
    {
        lastRealTime = Time.realtimeSinceStartup;
        frameTime = Time.maximumDeltaTime;
    }

    /// Steps the clock for this frame; the UI input manager calls it first in its Update.
    public static void Update()
    {
        float now = Time.realtimeSinceStartup;
        float scale = Time.timeScale;
        if (scale < 0.001f)
            frameTime = (float)System.Math.Min(1.0 / 15.0, now - lastRealTime);
        else
            frameTime = Time.deltaTime / scale;
        lastRealTime = now;
    }
}

/// A sprite animator that plays with the UI's frame time, so that UI sprites animate during a pause.
public class SkUnscaledSpriteAnimator : SkSpriteAnimator
{
    /// Advances the playhead by the UI's frame time.
    public override void PerFrameUpdate()
    {
        AdvancePlayhead(SkUIClock.deltaTime);
    }
}
