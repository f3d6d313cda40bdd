namespace QuarnEngine
{
    /// What a character controller's move touched: something at its sides, above it, below it.
    public enum CollisionFlags
    {
        /// The move touched nothing.
        None = 0,
        /// The move touched something at the controller's sides.
        Sides = 1,
        /// The move touched something above the controller.
        Above = 2,
        /// The move touched something below the controller.
        Below = 4,
    }
}
