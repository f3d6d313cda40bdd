namespace QuarnEngine
{
    /// A surface of 2D colliders (class ID 62): friction and bounciness.
    public class PhysicsMaterial2D : Object
    {
    }
}
