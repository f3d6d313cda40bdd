using System;

namespace QuarnEngine
{
    /// Raised by the PlayerPrefs setters when the preferences store refuses a value.
    public sealed class PreferencesException : Exception
    {
        public PreferencesException(string message) : base(message)
        {
        }
    }
}
