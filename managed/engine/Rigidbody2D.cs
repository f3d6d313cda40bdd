namespace QuarnEngine
{
    // The managed mirror of a 2D rigid body (class ID 50). Its members come with its own API.
    public class Rigidbody2D : Component
    {
    }
}
