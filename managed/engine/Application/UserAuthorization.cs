using System;

namespace QuarnEngine
{
    /// The device capabilities the user grants, as bits of a mask.
    [Flags]
    public enum UserAuthorization
    {
        /// Use of the camera.
        Camera = 1,
        /// Use of the microphone.
        Microphone = 2,
    }
}
