namespace QuarnEngine
{
    /// What a camera clears before it draws.
    public enum CameraClearFlags
    {
        /// The skybox, and the depth.
        Skybox = 1,
        /// The background colour, and the depth (the same value as SolidColor).
        Color = 2,
        /// The background colour, and the depth (the same value as Color).
        SolidColor = 2,
        /// Only the depth: the last image stays below.
        Depth = 3,
        /// Nothing.
        Nothing = 4,
    }
}
