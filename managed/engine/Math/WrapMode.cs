namespace QuarnEngine
{
    /// How a clip or curve continues before its first and after its last key.
    public enum WrapMode
    {
        /// Stops at the end (the same value as Clamp).
        Once = 1,
        /// Starts again from the beginning.
        Loop = 2,
        /// Runs back and forth between the ends.
        PingPong = 4,
        /// No mode of its own: a clip set to Default takes its Animation component's mode.
        Default = 0,
        /// Holds the end value for ever.
        ClampForever = 8,
        /// Stops at the end (the same value as Once).
        Clamp = 1,
    }
}
