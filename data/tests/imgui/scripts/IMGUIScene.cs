using QuarnEngine;

// A label and a button of the default skin; a click logs "clicked". A text field below them
// edits `userName` through the on-screen keyboard and logs it when the keyboard is done. A window
// holds a button that logs "inner" and is dragged anywhere off that button; its rectangle is
// logged whenever it changes. The "Modal" button turns the window into a modal window. At the top
// right a scroll view over content taller than it (with its vertical bar) and a slider.
public class IMGUIScene : MonoBehaviour
{
    string userName = "Hi";
    Rect window = new Rect(200, 130, 80, 70);
    bool modal;
    Vector2 scroll;
    float slider = 2.5f;

    void OnGUI()
    {
        GUI.Label(new Rect(10, 10, 200, 24), "Hello");
        if (GUI.Button(new Rect(10, 50, 120, 40), "Tap me"))
            Debug.Log("clicked");
        GUI.changed = false;
        userName = GUI.TextField(new Rect(10, 100, 200, 24), userName);
        if (GUI.changed)
            Debug.Log("text: " + userName);
        scroll = GUI.BeginScrollView(new Rect(230, 10, 80, 60), scroll, new Rect(0, 0, 60, 200));
        GUI.Box(new Rect(0, 0, 60, 200), "");
        GUI.EndScrollView();
        slider = GUI.HorizontalSlider(new Rect(230, 90, 80, 12), slider, 0, 10);
        if (GUI.Button(new Rect(10, 200, 80, 30), "Modal"))
            modal = true;
        Rect before = window;
        window = modal ? GUI.ModalWindow(1, window, WindowContents, "W") : GUI.Window(1, window, WindowContents, "W");
        if (window != before)
            Debug.Log("window at " + window.x + " " + window.y + " " + window.width + " " + window.height);
    }

    void WindowContents(int id)
    {
        if (GUI.Button(new Rect(8, 22, 64, 20), "in"))
            Debug.Log("inner");
        GUI.DragWindow();
    }
}
