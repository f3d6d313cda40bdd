namespace QuarnEngine
{
    /// Flags passed to the engine as a 32-bit integer; the engine keeps the low four bits.
    [System.Flags]
    public enum HideFlags
    {
        /// No flag.
        None = 0,
        /// Not shown in the hierarchy.
        HideInHierarchy = 1,
        /// Not shown in the inspector.
        HideInInspector = 2,
        /// Not saved with the scene.
        DontSave = 4,
        /// Not editable in the inspector.
        NotEditable = 8,
        /// HideInHierarchy, DontSave and NotEditable together.
        HideAndDontSave = 13,
    }
}
