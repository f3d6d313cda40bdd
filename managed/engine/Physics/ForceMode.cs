namespace QuarnEngine
{
    /// How a force acts on a rigid body; passed to the engine as a 32-bit integer, unchanged.
    public enum ForceMode
    {
        Force = 0,
        Impulse = 1,
        VelocityChange = 2,
        Acceleration = 5,
    }
}
