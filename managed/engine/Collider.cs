namespace QuarnEngine
{
    // The managed mirror of a 3D collider (class ID 56). Its members come with its own API.
    public class Collider : Component
    {
    }
}
