using System.Globalization;
using QuarnEngine;

// Counts the fixed steps and logs the box's and the ball's positions and velocities after steps 10
// and 300; sets the skid box sliding before the first step, stops time for three frames at step 150
// and kicks the drop box up at step 200. Then, with
// the ball resting inside the trigger pad, switches the pad's collider off at step 310 and on again
// at step 315, and destroys the ball at step 320.
public class PhysicsLog : MonoBehaviour
{
    // The number of the fixed step under way: FixedUpdate runs before the step's simulation, so
    // the messages after step k are logged with k.
    public static int step;

    public Rigidbody box;
    public Rigidbody ball;
    public Rigidbody drop;
    public Rigidbody skid;
    public Collider pad;
    int pausedFrames = -1;

    void FixedUpdate()
    {
        if (step == 0)
            skid.AddForce(new Vector3(4, 0, 0), ForceMode.VelocityChange);
        if (step == 10 || step == 300)
        {
            Log(box);
            Log(ball);
        }
        step++;
        if (step == 150)
        {
            Time.timeScale = 0;
            pausedFrames = 0;
            Debug.Log("PhysicsLog time stops at step " + step);
        }
        if (step == 200)
            drop.AddForce(Vector3.up * 10, ForceMode.VelocityChange);
        if (step == 310 || step == 315)
        {
            pad.enabled = step == 315;
            Debug.Log("PhysicsLog pad enabled=" + pad.enabled + " at step " + step);
        }
        if (step == 320)
        {
            Destroy(ball.gameObject);
            Debug.Log("PhysicsLog ball destroyed at step " + step);
        }
    }

    void Update()
    {
        if (pausedFrames < 0)
            return;
        if (++pausedFrames > 3)
        {
            Time.timeScale = 1;
            pausedFrames = -1;
            Debug.Log("PhysicsLog time runs again");
        }
    }

    // The pose and velocity bit for bit, and whether they are what the step expects: after step 10
    // the free fall y0 - g dt^2 k (k + 1) / 2 within 1e-5, after step 300 at rest on the floor.
    void Log(Rigidbody body)
    {
        Vector3 position = body.transform.position;
        Vector3 velocity = body.velocity;
        Vector3 start = body.name == "Box" ? new Vector3(0, 5, 0) : new Vector3(3, 8, 0);
        bool expected;
        if (step == 10)
        {
            double fall = 9.81 * 0.02 * 0.02 * 10 * 11 / 2;
            expected = System.Math.Abs(position.y - (start.y - fall)) < 1e-5 && position.x == start.x && position.z == start.z;
        }
        else
        {
            expected = Mathf.Abs(position.y - 0.5f) < 1e-4f && Mathf.Abs(position.x - start.x) < 1e-3f &&
                       Mathf.Abs(position.z - start.z) < 1e-3f && velocity.x == 0 && velocity.y == 0 && velocity.z == 0;
        }
        Debug.Log("PhysicsLog after step " + step + " " + body.name + " expected=" + expected + " y=" +
                  position.y.ToString("F6", CultureInfo.InvariantCulture) + " position=" + Text(position) +
                  " velocity=" + Text(velocity));
    }

    // Shortest round-trip text, independent of the culture, so logs compare bit for bit.
    public static string Text(float value)
    {
        return value.ToString("R", CultureInfo.InvariantCulture);
    }

    public static string Text(Vector3 value)
    {
        return "(" + Text(value.x) + ", " + Text(value.y) + ", " + Text(value.z) + ")";
    }
}
