namespace QuarnEngine
{
    /// Whether a component animates always or only while one of its renderers is visible.
    public enum AnimationCullingType
    {
        AlwaysAnimate = 0,
        BasedOnRenderers = 1,
    }
}
