using QuarnEngine;

// Uses the mouse-up events between 2.9 s and 3.4 s: the GUI has then used the mouse in that frame.
public class GUIUser : MonoBehaviour
{
    void OnGUI()
    {
        if (Event.current.type == EventType.MouseUp && Time.time >= 2.9f && Time.time < 3.4f)
        {
            Debug.Log("Mouse GUI uses the release");
            Event.current.Use();
        }
    }
}
