using System;
using System.Globalization;
using QuarnEngine;

// Sends its agent along a straight line through a crowd obstacle and logs, at update `logAt`,
// whether it always kept at least `minDistance` (horizontally) from the obstacle, whether it left
// the line to pass it, and where it ends.
public class ObstacleWalker : MonoBehaviour
{
    public Transform obstacle;
    public Vector3 goal;
    public float minDistance = 0.95f;
    public int logAt = 340;

    NavMeshAgent agent;
    int frame;
    float closest = 1e9f;

    static string F(float v) { return v.ToString("F4", CultureInfo.InvariantCulture); }

    void Start()
    {
        agent = GetComponent<NavMeshAgent>();
        Debug.Log("Obstacle destination set=" + agent.SetDestination(goal));
    }

    void Update()
    {
        ++frame;
        Vector3 p = transform.position, o = obstacle.position;
        float dx = p.x - o.x, dz = p.z - o.z;
        closest = Math.Min(closest, (float)Math.Sqrt(dx * dx + dz * dz));
        if (frame == logAt)
            Debug.Log("Obstacle update " + logAt + ": kept away=" + (closest >= minDistance) + " passed=" +
                      (p.x > o.x) + " x=" + F(p.x) + " z=" + F(p.z) + " at goal=" + (p.x == goal.x && p.z == goal.z));
    }
}
