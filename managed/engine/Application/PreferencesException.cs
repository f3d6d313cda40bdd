using System;

namespace QuarnEngine
{
    /// Raised by the PlayerPrefs setters when the preferences store refuses a value.
    public sealed class PreferencesException : Exception
    {
        /// An exception with the store's message.
        public PreferencesException(string message) : base(message)
        {
        }
    }
}
