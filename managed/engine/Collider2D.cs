namespace QuarnEngine
{
    // The managed mirror of a 2D collider (class ID 53). Its members come with its own API.
    public class Collider2D : Behaviour
    {
    }
}
