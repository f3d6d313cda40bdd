namespace QuarnEngine
{
    /// How a camera orders transparent objects.
    public enum TransparencySortMode
    {
        /// By the camera's projection: along the view axis when orthographic, by distance
        /// otherwise.
        Default = 0,
        /// By distance from the camera position.
        Perspective = 1,
        /// By depth along the camera's view axis.
        Orthographic = 2,
    }
}
