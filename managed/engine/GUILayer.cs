namespace QuarnEngine
{
    // The component on a camera that draws the GUI elements over its image (class ID 92).
    public sealed class GUILayer : Behaviour
    {
    }
}
