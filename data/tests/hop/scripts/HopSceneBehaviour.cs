using QuarnEngine;

// The hop controller and the follow-zoom camera against real rigid bodies (the objects come from
// the scene data). Start sets the runner moving at 30 units a second. Logged: each touch that
// begins, the hopper's velocity whenever it changes, the pickup count whenever it changes and the
// stars left a frame later, and, half a second, one and one and a half seconds after the rig first
// saw the runner at full speed, its zoom (against 0.2 a second from 1 down to 0.8), its depth and
// whether it moved no faster than its follow speed.
public class HopSceneBehaviour : MonoBehaviour
{
    public SkHopController hop;
    public Rigidbody hopperBody;
    public GameObject starA;
    public GameObject starB;
    public Rigidbody runner;
    public SkFollowZoomCamera follow;
    Vector3 rigStart;
    float elapsed;
    float fastFor;
    int marks;
    Vector3 loggedVelocity;
    int loggedCount;
    int pickupFrame;

    static string Vector(Vector3 v)
    {
        return "(" + v.x.ToString("F3") + ", " + v.y.ToString("F3") + ", " + v.z.ToString("F3") + ")";
    }

    void Start()
    {
        runner.AddForce(new Vector3(30f, 0f, 0f), ForceMode.VelocityChange);
        rigStart = follow.transform.position;
    }

    void Update()
    {
        foreach (Touch touch in Input.touches)
            if (touch.phase == TouchPhase.Began)
                Debug.Log("Hop touch began at x " + touch.position.x.ToString("F3") + " of " + Screen.width);
    }

    void LateUpdate()
    {
        Vector3 v = hopperBody.velocity;
        if (v != loggedVelocity)
        {
            loggedVelocity = v;
            Debug.Log("Hop velocity " + Vector(v));
        }
        if (pickupFrame > 0 && Time.frameCount == pickupFrame + 1)
            Debug.Log("Hop stars left the frame after " + ((starA ? 1 : 0) + (starB ? 1 : 0)));
        if (hop.pickupCount != loggedCount)
        {
            loggedCount = hop.pickupCount;
            pickupFrame = Time.frameCount;
            Debug.Log("Hop pickups " + loggedCount);
        }
        // The rig stepped this frame with the speed the physics left before the frame's updates.
        elapsed += Time.deltaTime;
        if (fastFor > 0f || runner.velocity.magnitude > 29.99f)
            fastFor += Time.deltaTime;
        if (marks < 3 && fastFor >= 0.5f * (marks + 1) - 1e-4f)
        {
            marks++;
            float zoom = follow.orthoCamera.GetMagnification();
            float expected = Mathf.Max(0.8f, 1f - 0.2f * fastFor);
            Vector3 p = follow.transform.position;
            float travel = new Vector2(p.x - rigStart.x, p.y - rigStart.y).magnitude;
            Debug.Log("Follow at " + (0.5f * marks).ToString("F1") + " s zoom " + zoom.ToString("F2") + ", at the rate " +
                      (Mathf.Abs(zoom - expected) < 1e-4f) + ", z " + p.z.ToString("F3") + ", within the follow speed " +
                      (travel <= follow.followSpeed * elapsed + 1e-4f) + ", moved " + (travel > 0f));
        }
    }
}
