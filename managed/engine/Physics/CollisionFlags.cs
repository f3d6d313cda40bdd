namespace QuarnEngine
{
    /// What a character controller's move touched: something at its sides, above it, below it.
    public enum CollisionFlags
    {
        None = 0,
        Sides = 1,
        Above = 2,
        Below = 4,
    }
}
