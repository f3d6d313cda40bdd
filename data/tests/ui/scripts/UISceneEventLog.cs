using QuarnEngine;

// Logs the event messages its object gets, one line each: "UI event <object> <message> <argument>".
public class UISceneEventLog : MonoBehaviour
{
    void Note(string text) { Debug.Log("UI event " + gameObject.name + " " + text); }
    void OnPressStateChanged(bool state) { Note("OnPressStateChanged " + state); }
    void OnSelectionChanged(bool state) { Note("OnSelectionChanged " + state); }
    void OnClicked() { Note("OnClicked"); }
    void OnDoubleClicked() { Note("OnDoubleClicked"); }
    void OnDropReceived(GameObject from) { Note("OnDropReceived " + from.name); }
}
