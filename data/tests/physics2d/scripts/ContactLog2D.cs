using QuarnEngine;

// Logs the 2D trigger and collision messages its game object gets, with the fixed step: the other
// collider, for collisions also the other body and the first contact's normal.
public class ContactLog2D : MonoBehaviour
{
    void OnTriggerEnter2D(Collider2D other) { Log("OnTriggerEnter2D", Name(other)); }
    void OnTriggerStay2D(Collider2D other) { Log("OnTriggerStay2D", Name(other)); }
    void OnTriggerExit2D(Collider2D other) { Log("OnTriggerExit2D", Name(other)); }
    void OnCollisionEnter2D(Collision2D collision) { Log("OnCollisionEnter2D", Describe(collision)); }
    void OnCollisionStay2D(Collision2D collision) { Log("OnCollisionStay2D", Describe(collision)); }
    void OnCollisionExit2D(Collision2D collision) { Log("OnCollisionExit2D", Describe(collision)); }

    static string Name(Component component)
    {
        return component != null ? component.name : "none";
    }

    void Log(string message, string detail)
    {
        Debug.Log("Contact2D step=" + Physics2DLog.step + " " + name + " " + message + " " + detail);
    }

    static string Describe(Collision2D collision)
    {
        string text = Name(collision.collider) + " body=" + Name(collision.rigidbody);
        ContactPoint2D[] contacts = collision.contacts;
        if (contacts.Length > 0)
            text += " normal=(" + Physics2DLog.Text(contacts[0].normal.x) + ", " + Physics2DLog.Text(contacts[0].normal.y) + ")";
        return text;
    }
}
