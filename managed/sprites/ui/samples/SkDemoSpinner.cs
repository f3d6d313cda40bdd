using QuarnEngine;

/// Turns its object about its own up axis at `speed` degrees per second.
public class SkDemoSpinner : MonoBehaviour
{
    /// The turning speed in degrees per second (negative turns the other way).
    public float speed;

    void Update()
    {
        transform.Rotate(new Vector3(0f, 1f, 0f), speed * Time.deltaTime);
    }

    /// Turns at 4 degrees per second.
    public void SpinForward() { speed = 4f; }
    /// Turns at 4 degrees per second the other way.
    public void SpinBackward() { speed = -4f; }
    /// Stops turning.
    public void StopSpinning() { speed = 0f; }
}
