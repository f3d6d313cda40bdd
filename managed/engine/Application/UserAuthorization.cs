using System;

namespace QuarnEngine
{
    /// The device capabilities the user grants, as bits of a mask.
    [Flags]
    public enum UserAuthorization
    {
        Camera = 1,
        Microphone = 2,
    }
}
