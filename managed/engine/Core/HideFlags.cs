namespace QuarnEngine
{
    /// Flags passed to the engine as a 32-bit integer; the engine keeps the low four bits.
    [System.Flags]
    public enum HideFlags
    {
        None = 0,
        HideInHierarchy = 1,
        HideInInspector = 2,
        DontSave = 4,
        NotEditable = 8,
        HideAndDontSave = 13,
    }
}
