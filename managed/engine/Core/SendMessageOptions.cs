namespace QuarnEngine
{
    /// Passed through by the message calls unchanged; delivery does not depend on it.
    public enum SendMessageOptions
    {
        /// Asks for a receiver of the message (delivery is the same either way).
        RequireReceiver = 0,
        /// Asks for no receiver (delivery is the same either way).
        DontRequireReceiver = 1,
    }
}
