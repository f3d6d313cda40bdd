namespace QuarnEngine
{
    /// The managed mirror of a physic material asset (class ID 134), which colliders take as their
    /// shared material.
    public class PhysicMaterial : Object
    {
    }
}
