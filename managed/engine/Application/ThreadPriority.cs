namespace QuarnEngine
{
    /// The priority of the background loading thread, passed to the thread unchanged.
    public enum ThreadPriority
    {
        /// The lowest priority.
        Low = 0,
        /// Below normal priority.
        BelowNormal = 1,
        /// Normal priority.
        Normal = 2,
        /// The highest priority.
        High = 4,
    }
}
