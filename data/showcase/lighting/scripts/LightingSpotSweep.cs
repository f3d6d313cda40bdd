using QuarnEngine;

// Keeps a spot light where it hangs and turns it to a point that circles the floor, so its pool
// of light (and the shadows it casts) sweeps round the room. Angles in degrees, 0 along +x, 90
// along +z; the angle follows the game clock.
public class LightingSpotSweep : MonoBehaviour
{
    public Vector3 aimCentre = Vector3.zero;
    public float aimRadius = 2f;
    // Degrees a second.
    public float speed = 20f;
    public float startAngle = 0f;

    void Update()
    {
        float angle = (startAngle + speed * Time.time) * (float)(System.Math.PI / 180.0);
        transform.LookAt(aimCentre + new Vector3(Mathf.Cos(angle) * aimRadius, 0f, Mathf.Sin(angle) * aimRadius));
    }
}
