using QuarnEngine;

// Carries its object round a centre on a horizontal circle and keeps it looking at the centre: a
// camera that flies round a scene, or a light or a sound source that circles its listener. The
// angle follows the game clock, so a headless run (a fixed 60 Hz clock) draws the same frames every
// time.
public class CommonOrbit : MonoBehaviour
{
    public Vector3 centre = Vector3.zero;
    public float radius = 10f;
    public float height = 5f;
    // Degrees a second; negative goes clockwise seen from above.
    public float speed = 20f;
    public float startAngle = 0f;
    public bool lookAtCentre = true;

    void Update()
    {
        float angle = (startAngle + speed * Time.time) * (float)(System.Math.PI / 180.0);
        transform.position = centre + new Vector3(Mathf.Cos(angle) * radius, height, Mathf.Sin(angle) * radius);
        if (lookAtCentre)
            transform.LookAt(centre);
    }
}
