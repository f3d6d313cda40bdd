namespace QuarnEngine
{
    /// The base of the screen-space GUI elements a camera's GUI layer draws (class ID 133).
    public class GUIElement : Behaviour
    {
    }
}
