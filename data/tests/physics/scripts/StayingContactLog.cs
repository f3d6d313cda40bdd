using QuarnEngine;

// ContactLog's messages and OnCollisionStay.
public class StayingContactLog : MonoBehaviour
{
    void OnTriggerEnter(Collider other) { ContactLog.Log(this, "OnTriggerEnter", other.name); }
    void OnTriggerStay(Collider other) { ContactLog.Log(this, "OnTriggerStay", other.name); }
    void OnTriggerExit(Collider other) { ContactLog.Log(this, "OnTriggerExit", other.name); }
    void OnCollisionEnter(Collision collision) { ContactLog.Log(this, "OnCollisionEnter", ContactLog.Describe(collision)); }
    void OnCollisionStay(Collision collision) { ContactLog.Log(this, "OnCollisionStay", ContactLog.Describe(collision)); }
    void OnCollisionExit(Collision collision) { ContactLog.Log(this, "OnCollisionExit", ContactLog.Describe(collision)); }
}
