namespace QuarnEngine
{
    // The managed mirror of the legacy animation component (class ID 111). Its members come with its own API.
    public class Animation : Behaviour
    {
    }
}
