using QuarnEngine;

// Flies its camera round a loop over the active terrain: a circle about `centre` whose radius
// swings by `wobble` three times a lap, `speed` radians a second (negative: clockwise seen from
// above). The height keeps `clearance`
// above the highest ground just ahead (eased, so the flight climbs before a hill and sinks after
// it), and the camera looks `lookAhead` units along the path, `lookDown` units below its own
// height. Everything follows the game clock, so a headless run flies the same path every time.
public class TerrainFlyCamera : MonoBehaviour
{
    public Vector3 centre = Vector3.zero;
    public float radius = 60f;
    public float wobble = 10f;
    public float speed = 0.15f;
    public float startAngle = 0f;
    public float clearance = 10f;
    public float lookAhead = 25f;
    public float lookDown = 4f;

    float height;
    bool started;

    Vector3 PathPoint(float angle)
    {
        float r = radius + wobble * Mathf.Sin(3f * angle);
        return new Vector3(centre.x + Mathf.Cos(angle) * r, 0f, centre.z + Mathf.Sin(angle) * r);
    }

    float Ground(Terrain terrain, Vector3 p)
    {
        return terrain != null ? terrain.SampleHeight(p) : 0f;
    }

    void Update()
    {
        Terrain terrain = Terrain.activeTerrain;
        float angle = startAngle * (float)(System.Math.PI / 180.0) + speed * Time.time;
        Vector3 position = PathPoint(angle);
        // The highest ground over the next stretch of the path, in the direction of travel.
        float way = speed < 0f ? -1f : 1f;
        float step = way * 6f / radius;
        float ground = 0f;
        for (int k = 0; k < 5; ++k)
            ground = Mathf.Max(ground, Ground(terrain, PathPoint(angle + k * step)));
        float target = ground + clearance;
        if (!started)
        {
            height = target;
            started = true;
        }
        else
            height += (target - height) * Mathf.Clamp01(1.5f * Time.deltaTime);
        position.y = height;
        transform.position = position;

        Vector3 ahead = PathPoint(angle + way * lookAhead / radius);
        ahead.y = height - lookDown;
        transform.LookAt(ahead);
    }
}
