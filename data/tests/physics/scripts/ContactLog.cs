using QuarnEngine;

// Logs the trigger and collision messages its game object gets, with the fixed step; implements no
// OnCollisionStay. A party that was destroyed is logged as "none".
public class ContactLog : MonoBehaviour
{
    void OnTriggerEnter(Collider other) { Log(this, "OnTriggerEnter", Name(other)); }
    void OnTriggerStay(Collider other) { Log(this, "OnTriggerStay", Name(other)); }
    void OnTriggerExit(Collider other) { Log(this, "OnTriggerExit", Name(other)); }
    void OnCollisionEnter(Collision collision) { Log(this, "OnCollisionEnter", Describe(collision)); }
    void OnCollisionExit(Collision collision) { Log(this, "OnCollisionExit", Describe(collision)); }

    static string Name(Component component)
    {
        return component != null ? component.name : "none";
    }

    public static void Log(Component receiver, string message, string detail)
    {
        Debug.Log("Contact step=" + PhysicsLog.step + " frame=" + Time.frameCount + " " + receiver.name + " " + message + " " + detail);
    }

    // The other collider and its body, the relative velocity and the first contact's normal.
    public static string Describe(Collision collision)
    {
        string text = Name(collision.collider) + " body=" + Name(collision.rigidbody) +
                      " relativeVelocity=" + PhysicsLog.Text(collision.relativeVelocity);
        ContactPoint[] contacts = collision.contacts;
        if (contacts.Length > 0)
            text += " normal=" + PhysicsLog.Text(contacts[0].normal);
        return text;
    }
}
