using QuarnEngine;

/// Turns its object about its own up axis at `speed` degrees per second.
public class SkDemoSpinner : MonoBehaviour
{
    public float speed;

    void Update()
    {
        transform.Rotate(new Vector3(0f, 1f, 0f), speed * Time.deltaTime);
    }

    public void SpinForward() { speed = 4f; }
    public void SpinBackward() { speed = -4f; }
    public void StopSpinning() { speed = 0f; }
}
