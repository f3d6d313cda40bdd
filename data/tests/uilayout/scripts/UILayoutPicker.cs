using QuarnEngine;

// Loads the scene made for this screen: the picture on 64 x 64, the drag on 128 x 128, the
// placement on 640 x 1136.
public class UILayoutPicker : MonoBehaviour
{
    void Start()
    {
        int level = Screen.height == 64 ? 1 : Screen.height == 128 ? 2 : Screen.height == 1136 ? 3 : 0;
        Debug.Log("UILayout screen " + Screen.width + "x" + Screen.height + " level " + level);
        if (level > 0)
            Application.LoadLevel(level);
    }
}
