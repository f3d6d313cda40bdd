namespace QuarnEngine
{
    /// The priority of the background loading thread, passed to the thread unchanged.
    public enum ThreadPriority
    {
        Low = 0,
        BelowNormal = 1,
        Normal = 2,
        High = 4,
    }
}
