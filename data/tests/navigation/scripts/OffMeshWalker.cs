using System.Globalization;
using QuarnEngine;

// Sends its agent from the near platform to `goal` on the far one and logs, at update `logAt`:
// where it stands, whether that is the goal exactly, whether it stood exactly on `linkEnd` (the
// link's snapped end) in some frame, and whether it ever went past the near platform's edge.
public class OffMeshWalker : MonoBehaviour
{
    public string label = "OffMesh";
    public Vector3 goal;
    public Vector3 linkEnd;
    public float nearEdge = 4.0f;
    public int logAt = 280;

    NavMeshAgent agent;
    int frame;
    bool onLinkEnd;
    float farthest = -1e9f;

    static string F(float v) { return v.ToString("F4", CultureInfo.InvariantCulture); }

    void Start()
    {
        agent = GetComponent<NavMeshAgent>();
        Debug.Log(label + " destination set=" + agent.SetDestination(goal));
    }

    void Update()
    {
        ++frame;
        Vector3 p = transform.position;
        if (p.x == linkEnd.x && p.y == linkEnd.y && p.z == linkEnd.z)
            onLinkEnd = true;
        if (p.x > farthest)
            farthest = p.x;
        if (frame == logAt)
            Debug.Log(label + " update " + logAt + ": x=" + F(p.x) + " z=" + F(p.z) + " at goal=" +
                      (p.x == goal.x && p.z == goal.z) + " stood on link end=" + onLinkEnd + " crossed=" +
                      (farthest > nearEdge + 0.01f));
    }
}
