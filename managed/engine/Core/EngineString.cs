namespace QuarnEngine
{
    /// The one text-formatting entry of the engine API's value types: the class library's
    /// composite formatting (current culture) of the arguments into the format text.
    public static class EngineString
    {
        /// The format text with the arguments put in, as string.Format does in the current culture.
        public static string Format(string format, params object[] args)
        {
            return string.Format(format, args);
        }
    }
}
