namespace QuarnEngine
{
    /// The built-in primitives; each new primitive is named after its value.
    public enum PrimitiveType
    {
        /// A sphere.
        Sphere = 0,
        /// A capsule.
        Capsule = 1,
        /// A cylinder.
        Cylinder = 2,
        /// A cube.
        Cube = 3,
        /// A flat plane.
        Plane = 4,
        /// A flat quad.
        Quad = 5,
    }
}
