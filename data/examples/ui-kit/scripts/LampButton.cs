using QuarnEngine;

// On the button's object: the UI camera sends OnClicked to the object whose collider was pressed
// and released without a drag. The click turns the lamp green.
public class LampButton : MonoBehaviour
{
    public UIAtlasSprite lamp;

    void OnClicked()
    {
        lamp.Color = Menu.Green;
        Debug.Log("Menu button clicked: the lamp is green");
    }
}
