namespace QuarnEngine
{
    /// How Play and CrossFade treat the other states: stop those of the same layer, or all of them.
    /// The engine reads 1 as a queued play.
    public enum PlayMode
    {
        /// Stops the states of the same layer.
        StopSameLayer = 0,
        /// Stops all states.
        StopAll = 4,
    }
}
