using QuarnEngine;

// On the car: after fixed step 300 logs whether each wheel's suspension is compressed by a quarter
// of the car's weight over the spring (m g / (4 spring), within 1e-3). A wheel's compression is
// its travel and radius less the height of its suspension's top (the wheel's game object) over the
// floor's top at y 0.
public class WheelLog : MonoBehaviour
{
    const float Mass = 200, Spring = 20000, Radius = 0.3f, Travel = 0.3f;
    int step;

    void FixedUpdate()
    {
        if (step == 300)
        {
            float expected = Mass * 9.81f / (4 * Spring);
            bool quarters = transform.childCount == 4;
            for (int i = 0; i < transform.childCount; i++)
            {
                float compression = Travel + Radius - transform.GetChild(i).position.y;
                quarters &= Mathf.Abs(compression - expected) <= 1e-3f;
            }
            Debug.Log("JointLog wheels each carry a quarter=" + quarters);
        }
        step++;
    }
}
