using System.Globalization;
using QuarnEngine;

// Counts the fixed steps, logs the box's y after steps 10 and 199 and pushes the box up with a
// force of (0, 1000) at step 200.
public class Physics2DLog : MonoBehaviour
{
    // The number of the fixed step under way: FixedUpdate runs before the step's simulation, so
    // the messages after step k are logged with k.
    public static int step;

    public Rigidbody2D box;

    void FixedUpdate()
    {
        if (step == 10 || step == 199)
            Debug.Log("Physics2DLog after step " + step + " y=" +
                      box.transform.position.y.ToString("F6", CultureInfo.InvariantCulture) + " bits=" +
                      Text(box.transform.position.y));
        step++;
        if (step == 200)
            box.AddForce(new Vector2(0, 1000));
    }

    // Shortest round-trip text, independent of the culture, so logs compare bit for bit.
    public static string Text(float value)
    {
        return value.ToString("R", CultureInfo.InvariantCulture);
    }
}
