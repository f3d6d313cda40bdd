using QuarnEngine;

// On the body held by a weak hinge: logs "OnJointBreak" with the step and whether the impulse is
// positive, whether the hinge is gone in the FixedUpdate after it, and 25 steps after the break
// whether the body falls freely (its vertical speed that of 25 steps of gravity, within 1%). The
// step counts FixedUpdates: the break is reported after the simulation that follows FixedUpdate 0.
public class JointLog : MonoBehaviour
{
    int step;
    int brokenAt = -1;

    void Start()
    {
        Debug.Log("JointLog start hinge=" + (gameObject.hingeJoint != null));
    }

    void OnJointBreak(float impulse)
    {
        brokenAt = step;
        Debug.Log("JointLog OnJointBreak after step " + step + " positive=" + (impulse > 0));
    }

    void FixedUpdate()
    {
        if (brokenAt >= 0 && step == brokenAt + 1)
            Debug.Log("JointLog next FixedUpdate hinge=" + (gameObject.hingeJoint != null));
        if (brokenAt >= 0 && step == brokenAt + 25)
        {
            float expected = -9.81f * 0.02f * 25;
            float vy = GetComponent<Rigidbody>().velocity.y;
            Debug.Log("JointLog falling freely=" + (Mathf.Abs(vy - expected) <= 0.01f * -expected));
        }
        step++;
    }
}
