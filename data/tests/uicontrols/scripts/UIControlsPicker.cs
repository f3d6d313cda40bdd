using QuarnEngine;

// Loads the scene made for this screen: the popup list on 128 x 128, the progress bar on 64 x 64.
public class UIControlsPicker : MonoBehaviour
{
    void Start()
    {
        int level = Screen.height == 128 ? 1 : Screen.height == 64 ? 2 : 0;
        Debug.Log("UIControls screen " + Screen.width + "x" + Screen.height + " level " + level);
        if (level > 0)
            Application.LoadLevel(level);
    }
}
