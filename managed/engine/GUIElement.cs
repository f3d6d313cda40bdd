namespace QuarnEngine
{
    // The managed mirror of a GUI element (class ID 133). Its members come with its own API.
    public class GUIElement : Behaviour
    {
    }
}
