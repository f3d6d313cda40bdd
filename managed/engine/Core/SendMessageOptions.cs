namespace QuarnEngine
{
    /// Passed through by the message calls unchanged; delivery does not depend on it.
    public enum SendMessageOptions
    {
        RequireReceiver = 0,
        DontRequireReceiver = 1,
    }
}
