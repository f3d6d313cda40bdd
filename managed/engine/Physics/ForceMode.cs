namespace QuarnEngine
{
    /// How a force acts on a rigid body; passed to the engine as a 32-bit integer, unchanged.
    public enum ForceMode
    {
        /// A continuous force, scaled by the step time and divided by the mass.
        Force = 0,
        /// An instant push, divided by the mass.
        Impulse = 1,
        /// An instant change of velocity, whatever the mass.
        VelocityChange = 2,
        /// A continuous acceleration, scaled by the step time, whatever the mass.
        Acceleration = 5,
    }
}
