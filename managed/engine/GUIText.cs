namespace QuarnEngine
{
    // The managed mirror of a GUI text element (class ID 132). Its members come with its own API.
    public class GUIText : GUIElement
    {
    }
}
