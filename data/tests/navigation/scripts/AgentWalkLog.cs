using System;
using System.Globalization;
using QuarnEngine;

// Sends its game object's NavMeshAgent from A to B, behind the L wall whose lower right corner
// is C, and logs what the agent does; also tries the calls on an agent that was not placed.
//  - Start: SetDestination(B) on the walker; SetDestination and remainingDistance on the lost agent;
//  - the first frame the walker moves: its Update count, the player's frame count and whether the
//    move heads for C (x-z cosine at least 0.99999);
//  - every frame: whether the walker's foot stands inside a wall cell (counted);
//  - frame 600: x and z exactly B's, y against the ramp's height at B plus the base offset, the
//    remaining distance, whether it has stood still since it arrived (well before frame 400) and
//    how many frames it spent inside a wall cell.
public class AgentWalkLog : MonoBehaviour
{
    public NavMeshAgent lost;
    public float baseOffset = 1.0f;

    static readonly Vector3 B = new Vector3(5.5f, 0.55f, 3.5f);
    static readonly Vector3 C = new Vector3(5.0f, 0.5f, 1.0f);

    NavMeshAgent agent;
    Vector3 start;
    Vector3 last;
    int frame;
    bool moved;
    int inWall;
    int stillSince = -1;

    static string F(float v) { return v.ToString("F4", CultureInfo.InvariantCulture); }

    static bool InWall(Vector3 p)
    {
        const float m = 0.001f;
        return (p.x > 4 + m && p.x < 5 - m && p.z > 1 + m && p.z < 6 - m) ||
               (p.x > 4 + m && p.x < 7 - m && p.z > 5 + m && p.z < 6 - m);
    }

    void Start()
    {
        agent = GetComponent<NavMeshAgent>();
        start = last = transform.position;
        Debug.Log("Walker destination set=" + agent.SetDestination(B));
        bool set = lost.SetDestination(B);
        float remaining = lost.remainingDistance;
        Debug.Log("Lost SetDestination=" + set + " remaining infinite=" + float.IsPositiveInfinity(remaining));
    }

    void Update()
    {
        ++frame;
        Vector3 p = transform.position;
        if (!moved && (p.x != start.x || p.z != start.z))
        {
            moved = true;
            float mx = p.x - start.x, mz = p.z - start.z, cx = C.x - start.x, cz = C.z - start.z;
            float cos = (mx * cx + mz * cz) / ((float)Math.Sqrt(mx * mx + mz * mz) * (float)Math.Sqrt(cx * cx + cz * cz));
            Debug.Log("Walker first move: update " + frame + ", player frame " + Time.frameCount + ", heads for C=" +
                      (cos >= 0.99999f));
        }
        if (InWall(p))
            ++inWall;
        if (p != last)
            stillSince = -1;
        else if (stillSince < 0)
            stillSince = frame;
        last = p;
        if (frame == 600)
        {
            float ground = 0.1f * B.x;
            Debug.Log("Walker frame 600: x=" + F(p.x) + " exact=" + (p.x == B.x) + " z=" + F(p.z) + " exact=" +
                      (p.z == B.z) + " y on ramp=" + (Math.Abs(p.y - (ground + baseOffset)) < 1e-4f) +
                      " remaining=" + F(agent.remainingDistance) + " still since arrival=" +
                      (stillSince > 3 && stillSince < 400) + " in wall=" + inWall);
        }
    }
}
