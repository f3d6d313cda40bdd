using QuarnEngine;

// Logs after fixed step 300 whether the ball rests on the character controller's top (y 2.5
// within 0.01).
public class BallLog : MonoBehaviour
{
    int step;

    void FixedUpdate()
    {
        if (step == 300)
            Debug.Log("JointLog ball on the controller=" + (Mathf.Abs(transform.position.y - 2.5f) <= 0.01f));
        step++;
    }
}
