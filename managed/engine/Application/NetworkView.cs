namespace QuarnEngine
{
    /// The managed mirror of a network view (class ID 148). Its members come with its own API.
    public class NetworkView : Behaviour
    {
    }
}
