using QuarnEngine;

// A label and a button of the default skin; a click logs "clicked".
public class IMGUIScene : MonoBehaviour
{
    void OnGUI()
    {
        GUI.Label(new Rect(10, 10, 200, 24), "Hello");
        if (GUI.Button(new Rect(10, 50, 120, 40), "Tap me"))
            Debug.Log("clicked");
    }
}
