using System;
using System.Globalization;
using QuarnEngine;

// Sends its agent along the corridor past the carving box and logs, at update `logAt`: whether it
// went around the box (strayed from the corridor's middle line before the box moved), how many
// updates it stood inside the box grown by its radius while the box was there, whether it crossed
// the box's former place after update `moveAt` (where the script moves the box away), and where it
// ends.
public class CarvingWalker : MonoBehaviour
{
    public Transform box;
    public Vector3 goal;
    public Vector3 boxAway;
    public float boxHalf = 1.0f;
    public float radius = 0.5f;
    public int moveAt = 120;
    public int logAt = 460;

    NavMeshAgent agent;
    Vector3 boxAt;
    int frame;
    int inside;
    float strayed;
    bool throughFormerPlace;

    static string F(float v) { return v.ToString("F4", CultureInfo.InvariantCulture); }

    bool InGrownBox(Vector3 p)
    {
        float reach = boxHalf + radius - 0.001f;
        return Math.Abs(p.x - boxAt.x) < reach && Math.Abs(p.z - boxAt.z) < reach;
    }

    void Start()
    {
        agent = GetComponent<NavMeshAgent>();
        boxAt = box.position;
        Debug.Log("Carving destination set=" + agent.SetDestination(goal));
    }

    void Update()
    {
        ++frame;
        Vector3 p = transform.position;
        if (frame <= moveAt)
        {
            if (InGrownBox(p))
                ++inside;
            strayed = Math.Max(strayed, Math.Abs(p.z - goal.z));
        }
        else if (InGrownBox(p))
            throughFormerPlace = true;
        if (frame == moveAt)
            box.position = boxAway;
        if (frame == logAt)
            Debug.Log("Carving update " + logAt + ": went around=" + (strayed > 0.5f) + " inside grown box=" + inside +
                      " through its former place=" + throughFormerPlace + " x=" + F(p.x) + " z=" + F(p.z) +
                      " at goal=" + (p.x == goal.x && p.z == goal.z) + " remaining=" + F(agent.remainingDistance));
    }
}
