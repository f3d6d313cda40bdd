using QuarnEngine;

// Logs the button's press messages and the logger's "OnPlay" with the frame they arrive in.
public class UIMotionSceneLog : MonoBehaviour
{
    public void OnPressStateChanged(bool pressed)
    {
        Debug.Log("UI motion frame " + Time.frameCount + " " + name + " pressed " + pressed);
    }

    public void OnHoverStateChanged(bool over)
    {
        Debug.Log("UI motion frame " + Time.frameCount + " " + name + " hover " + over);
    }

    public void OnPlay(GameObject sender)
    {
        Debug.Log("UI motion frame " + Time.frameCount + " " + name + " OnPlay from " + sender.name);
    }
}
