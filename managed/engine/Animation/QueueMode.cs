namespace QuarnEngine
{
    /// When a queued state starts: after the others have completed, or at once.
    public enum QueueMode
    {
        /// Starts once the other states have completed.
        CompleteOthers = 0,
        /// Starts at once.
        PlayNow = 2,
    }
}
