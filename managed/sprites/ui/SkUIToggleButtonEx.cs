using QuarnEngine;

/// A toggle button that carries one more object reference for the scene's own use.
public class SkUIToggleButtonEx : SkUIToggleButton
{
    /// An object reference for the scene's own use; the kit never reads it.
    public Object attachedObject;
}
