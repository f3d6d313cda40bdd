using QuarnEngine;

// Logs each message the scene's buttons send it, with the parameter's name and the frame.
public class ButtonMessageReceiver : MonoBehaviour
{
    void Clicked(Object from) { Note("Clicked", from); }
    void Pressed(Object from) { Note("Pressed", from); }
    void Released(Object from) { Note("Released", from); }
    void DoubleClicked(Object from) { Note("DoubleClicked", from); }

    static void Note(string message, Object from)
    {
        Debug.Log("ButtonMessage " + message + " from " + (from != null ? from.name : "nothing") + " at frame " + Time.frameCount);
    }
}
