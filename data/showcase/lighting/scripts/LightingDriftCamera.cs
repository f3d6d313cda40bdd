using QuarnEngine;

// Drifts the camera side to side on a slow sine about its base position while it keeps looking at
// the target, so the room's lights and shadows are seen from a changing angle. The sway follows
// the game clock: a headless run (a fixed 60 Hz clock) draws the same frames every time.
public class LightingDriftCamera : MonoBehaviour
{
    public Vector3 basePosition = new Vector3(0f, 6f, -12f);
    public float sway = 2.5f;
    // Seconds for one swing there and back.
    public float period = 16f;
    public Vector3 target = Vector3.zero;

    void Update()
    {
        float phase = (float)(2.0 * System.Math.PI) * Time.time / period;
        transform.position = basePosition + new Vector3(Mathf.Sin(phase) * sway, 0f, 0f);
        transform.LookAt(target);
    }
}
