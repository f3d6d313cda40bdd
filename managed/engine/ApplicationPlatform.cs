namespace QuarnEngine
{
    // The platform codes of Application.platform. This player only ever reports DevicePlayer (8);
    // the other codes are those scripts and kits compare against to take their desktop, editor and
    // web branches.
    public enum ApplicationPlatform
    {
        DesktopEditor = 0,
        DesktopPlayer = 1,
        WindowsWebPlayer = 3,
        DesktopWebPlayer = 4,
        WindowsEditor = 7,
        DevicePlayer = 8,
    }
}
