namespace QuarnEngine
{
    // The managed mirror of a 3D rigid body (class ID 54). Its members come with its own API.
    public class Rigidbody : Component
    {
    }
}
