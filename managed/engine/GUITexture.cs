namespace QuarnEngine
{
    // The managed mirror of a GUI texture element (class ID 131). Its members come with its own API.
    public class GUITexture : GUIElement
    {
    }
}
