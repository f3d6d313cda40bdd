namespace QuarnEngine
{
    /// The managed mirror of a hinge joint (class ID 59). Its members come with its own API.
    public class HingeJoint : Component
    {
    }
}
