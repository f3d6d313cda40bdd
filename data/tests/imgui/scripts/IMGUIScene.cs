using QuarnEngine;

// A label and a button of the default skin; a click logs "clicked". A text field below them
// edits `userName` through the on-screen keyboard and logs it when the keyboard is done.
public class IMGUIScene : MonoBehaviour
{
    string userName = "Hi";

    void OnGUI()
    {
        GUI.Label(new Rect(10, 10, 200, 24), "Hello");
        if (GUI.Button(new Rect(10, 50, 120, 40), "Tap me"))
            Debug.Log("clicked");
        GUI.changed = false;
        userName = GUI.TextField(new Rect(10, 100, 200, 24), userName);
        if (GUI.changed)
            Debug.Log("text: " + userName);
    }
}
