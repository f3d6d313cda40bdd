namespace QuarnEngine
{
    /// Whether a component animates always or only while one of its renderers is visible.
    public enum AnimationCullingType
    {
        /// Animates whether or not it is seen.
        AlwaysAnimate = 0,
        /// Animates only while one of its renderers is visible.
        BasedOnRenderers = 1,
    }
}
