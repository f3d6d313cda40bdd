namespace QuarnEngine
{
    /// The kind of an engine log entry, as the log callback receives it.
    public enum LogType
    {
        /// An error.
        Error = 0,
        /// A failed assertion.
        Assert = 1,
        /// A warning.
        Warning = 2,
        /// A plain message.
        Log = 3,
        /// An exception.
        Exception = 4,
    }
}
