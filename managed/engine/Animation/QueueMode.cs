namespace QuarnEngine
{
    /// When a queued state starts: after the others have completed, or at once.
    public enum QueueMode
    {
        CompleteOthers = 0,
        PlayNow = 2,
    }
}
