using QuarnEngine;

// Records each mouse message its game object gets, as "<name> <message>", for MouseLog.
public class MouseMessageLog : MonoBehaviour
{
    void Record(string message)
    {
        MouseLog.Record(gameObject.name + " " + message);
    }

    void OnMousePress() { Record("press"); }
    void OnMouseClick() { Record("click"); }
    void OnMouseRelease() { Record("release"); }
    void OnMouseDrag() { Record("drag"); }
    void OnMouseEnter() { Record("enter"); }
    void OnMouseOver() { Record("over"); }
    void OnMouseExit() { Record("exit"); }
}
