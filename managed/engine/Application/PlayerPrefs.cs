using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The persistent key/value preferences: integers, floats and strings under string keys, kept in
    /// the device's user defaults and written out when the player pauses or quits. Every "@" of a
    /// key addresses the same entry as "_"; null keys and null strings count as the empty text.
    /// Readers never convert between kinds: an entry of another kind, or none, gives the default.
    public sealed class PlayerPrefs
    {
        private const string RefusedText = "Could not store preference value";

        /// Stores the int under the key; false when the store refuses it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool TrySetInt(string key, int value);

        /// Stores the float under the key; false when the store refuses it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool TrySetFloat(string key, float value);

        /// Stores the string under the key; false when the store refuses it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool TrySetSetString(string key, string value);

        /// Stores the int under the key; raises PreferencesException when the store refuses it.
        public static void SetInt(string key, int value)
        {
            if (!TrySetInt(key, value))
                throw new PreferencesException(RefusedText);
        }

        /// Stores the float under the key; raises PreferencesException when the store refuses it.
        public static void SetFloat(string key, float value)
        {
            if (!TrySetFloat(key, value))
                throw new PreferencesException(RefusedText);
        }

        /// Stores the string under the key; raises PreferencesException when the store refuses it.
        public static void SetString(string key, string value)
        {
            if (!TrySetSetString(key, value))
                throw new PreferencesException(RefusedText);
        }

        /// The int stored under the key, or defaultValue when there is none (or another kind).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetInt(string key, int defaultValue);

        /// GetInt with the default 0.
        public static int GetInt(string key)
        {
            return GetInt(key, 0);
        }

        /// The float stored under the key, or defaultValue when there is none (or another kind).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetFloat(string key, float defaultValue);

        /// The string stored under the key, or defaultValue when there is none (or another kind).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetString(string key, string defaultValue);

        /// The empty string, not null, for a missing key.
        public static string GetString(string key)
        {
            return GetString(key, string.Empty);
        }

        /// True when an entry is stored under the key.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool HasKey(string key);

        /// A missing key is no error.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DeleteKey(string key);
    }
}
