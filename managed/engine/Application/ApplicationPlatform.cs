namespace QuarnEngine
{
    /// The platform code of Application.platform. This player only ever reports DevicePlayer (8);
    /// code that tells other platforms apart compares the code's number.
    public enum ApplicationPlatform
    {
        /// The device player, the only platform this player reports.
        DevicePlayer = 8,
    }
}
