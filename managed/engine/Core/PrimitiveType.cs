namespace QuarnEngine
{
    /// The built-in primitives; each new primitive is named after its value.
    public enum PrimitiveType
    {
        Sphere = 0,
        Capsule = 1,
        Cylinder = 2,
        Cube = 3,
        Plane = 4,
        Quad = 5,
    }
}
