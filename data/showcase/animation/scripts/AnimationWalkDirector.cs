using System;
using QuarnEngine;

// Walks the figure round its route by setting its animator's parameters: Speed (0 stands idle,
// 1 walks) and Turn (-1 turns left, 1 right). The animator cross-fades its states Idle and Walk
// when Speed crosses one half and blends Walk's clips (TurnLeft, Walk, TurnRight) by Turn; its
// root motion carries the figure, this script never moves it. It stands for the first second,
// walks, and rests for a second and a half at the first and the third post of each lap. Turn
// steers towards the next post, eased so the blend changes smoothly. Each change of the
// animator's state (a cross-fade starting, a state reached) goes to the log once.
public class AnimationWalkDirector : MonoBehaviour
{
    // The posts, walked in order, round and round.
    public Vector3[] route;
    public float startAfter = 1.0f;
    public float restFor = 1.5f;
    // Degrees off the heading that ask for a full turn.
    public float fullTurnAngle = 40f;
    // Parameter change a second.
    public float ease = 2.5f;

    // The values last handed to the animator (the read-out shows them).
    public float Speed { get { return speed; } }
    public float Turn { get { return turn; } }
    public Animator Animator { get { return animator; } }

    Animator animator;
    int speedId;
    int turnId;
    int next;
    float speed;
    float turn;
    float restUntil = -1f;
    string told = "";

    void Awake()
    {
        Application.targetFrameRate = 60;
    }

    void Start()
    {
        animator = GetComponent<Animator>();
        speedId = Animator.StringToHash("Speed");
        turnId = Animator.StringToHash("Turn");
    }

    static float Toward(float value, float target, float step)
    {
        if (value < target)
            return Math.Min(target, value + step);
        return Math.Max(target, value - step);
    }

    void Update()
    {
        float now = Time.time;
        Vector3 at = transform.position;
        Vector3 goal = route[next];
        float dx = goal.x - at.x, dz = goal.z - at.z;
        if (dx * dx + dz * dz < 0.8f * 0.8f)
        {
            if (next % 2 == 0)
                restUntil = now + restFor;
            next = (next + 1) % route.Length;
            goal = route[next];
            dx = goal.x - at.x;
            dz = goal.z - at.z;
        }

        // The signed angle from the heading to the post, seen from above (right is positive).
        Vector3 forward = transform.forward;
        double heading = Math.Atan2(forward.x, forward.z);
        double wanted = Math.Atan2(dx, dz);
        double off = (wanted - heading) * 180.0 / Math.PI;
        while (off > 180)
            off -= 360;
        while (off < -180)
            off += 360;

        bool walking = now >= startAfter && now >= restUntil;
        float step = ease * Time.deltaTime;
        speed = walking ? 1f : 0f;
        turn = Toward(turn, walking ? (float)Math.Max(-1.0, Math.Min(1.0, off / fullTurnAngle)) : 0f, step);
        animator.SetFloat(speedId, speed);
        animator.SetFloat(turnId, turn);

        string state = AnimationReadout.Describe(animator, false);
        if (state != told)
        {
            told = state;
            Debug.Log("Animator: " + state + " at " + now.ToString("F2"));
        }
    }
}
