using QuarnEngine;

// Logs the hinged bar's turn about z (degrees) after fixed steps 200 and 300, and whether it is
// within 2 degrees of the hinge's lower limit (-30).
public class BarLog : MonoBehaviour
{
    int step;

    void FixedUpdate()
    {
        if (step == 200 || step == 300)
        {
            Quaternion q = transform.rotation;
            float angle = 2 * Mathf.Atan2(q.z, q.w) * 57.29578f;
            Debug.Log("JointLog bar after step " + step + " atLowerLimit=" + (Mathf.Abs(angle + 30) <= 2) +
                      " hinge=" + (gameObject.hingeJoint != null));
        }
        step++;
    }
}
