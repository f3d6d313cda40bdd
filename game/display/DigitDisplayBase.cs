using QuarnEngine;

// Base of the game's small displays: its frame messages call their hooks only while the game is not
// paused (GameGlobals.state 4), so a paused game freezes them.
public class DigitDisplayBase : MonoBehaviour
{
    public void Update()
    {
        if (GameGlobals.state != GameGlobals.StatePaused)
            FrameHook();
    }

    public void LateUpdate()
    {
        if (GameGlobals.state != GameGlobals.StatePaused)
            LateFrameHook();
    }

    public void FixedUpdate()
    {
        if (GameGlobals.state != GameGlobals.StatePaused)
            FixedStepHook();
    }

    // Once per frame, after the frame's time has advanced.
    protected virtual void FrameHook() { }
    // Once per frame after every Update.
    protected virtual void LateFrameHook() { }
    // Once per fixed-rate step.
    protected virtual void FixedStepHook() { }
    // Called by nothing in the base; a subclass may call it itself.
    protected virtual void ExtraHook() { }
}
