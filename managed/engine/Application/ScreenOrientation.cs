namespace QuarnEngine
{
    /// The orientation of the screen.
    public enum ScreenOrientation
    {
        /// The orientation is not known.
        Unknown = 0,
        /// Upright, the device's bottom edge down.
        Portrait = 1,
        /// Upside down, the device's top edge down.
        PortraitUpsideDown = 2,
        /// Landscape, the device on its side one way (the platform's landscape left).
        LandscapeLeft = 3,
        /// Landscape, the device on its side the other way (the platform's landscape right).
        LandscapeRight = 4,
    }
}
