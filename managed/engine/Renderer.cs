namespace QuarnEngine
{
    // The managed mirror of a renderer (class ID 25). Its members come with its own API.
    public class Renderer : Component
    {
    }
}
