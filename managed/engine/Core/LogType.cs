namespace QuarnEngine
{
    /// The kind of an engine log entry, as the log callback receives it.
    public enum LogType
    {
        Error = 0,
        Assert = 1,
        Warning = 2,
        Log = 3,
        Exception = 4,
    }
}
