using QuarnEngine;

// Carries a sound source round the world's origin (where the listener stands) on a horizontal
// circle whose radius swings in and out, so that both the direction (the pan) and the distance
// (the attenuation) of the source change. The angle follows the game clock.
public class AudioSceneWander : MonoBehaviour
{
    public float radius = 4f;
    public float height = 1f;
    // Degrees a second; negative goes clockwise seen from above.
    public float speed = 30f;
    public float startAngle;
    // How far the radius swings either way, and the seconds of one swing.
    public float swing;
    public float swingPeriod = 4f;

    void Update()
    {
        float t = Time.time;
        float angle = (startAngle + speed * t) * (float)(System.Math.PI / 180.0);
        float r = radius + swing * Mathf.Sin(t * 2f * (float)System.Math.PI / swingPeriod);
        transform.position = new Vector3(Mathf.Cos(angle) * r, height, Mathf.Sin(angle) * r);
    }
}
