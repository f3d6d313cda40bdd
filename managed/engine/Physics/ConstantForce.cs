namespace QuarnEngine
{
    /// The managed mirror of a constant force (class ID 75). Its members come with its own API.
    public class ConstantForce : Behaviour
    {
    }
}
