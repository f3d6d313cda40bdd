using QuarnEngine;

// Logs the event messages its object gets, one line each: "UILayout event <object> <message>".
public class UILayoutEventLog : MonoBehaviour
{
    void Note(string text) { Debug.Log("UILayout event " + gameObject.name + " " + text); }
    void OnPressStateChanged(bool state) { Note("OnPressStateChanged " + state); }
    void OnClicked() { Note("OnClicked"); }
}
