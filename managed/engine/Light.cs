namespace QuarnEngine
{
    // The managed mirror of a light (class ID 108). Its members come with its own API.
    public class Light : Behaviour
    {
    }
}
