using System.Globalization;
using System.Runtime.InteropServices;
using QuarnEngine;

// Drives the "Locomotion" controller of its game object's Animator and logs what the animator
// makes of it. Parameters are set in Update (the animator evaluates after the scripts' Update)
// and the results read in LateUpdate, through the test player's probe functions. Frames count
// from the first Update; the player runs at 60 frames a second, so from frame 10 on every frame
// steps 1/60 s.
//  - frame 5: Idle holds Body at x 0, the float "held" at 1.5 and the light disabled;
//  - frame 10: Speed 0.25 (the frame's x still 0), then x 3 and the state Move;
//  - frame 20: Speed 1 (x 6); frame 30: Speed 0.5 (x 4);
//  - frames 40-42 step 0 s (the time scale is 0 from frame 39's Update to frame 42's) with Speed 1:
//    the animator does not evaluate and x stays 4, until frame 43 gives 6;
//  - frame 50: Speed 0: the 0.5 s fade to Idle, x logged every frame until it reads 0;
//  - frame 100: the Jump trigger: y 1 the frame after, the trigger read back false, and ten
//    frames later the state is still Jump, further in time (not re-entered).
// "OnAnimatorMove" is counted: it replaces the animator's own move once a frame.
public class LocomotionLog : MonoBehaviour
{
    public Transform body;
    public Light lamp;
    public float held;

    [DllImport("__Internal")]
    static extern void AnimatorProbe_SetFloat(int animator, int id, float value);
    [DllImport("__Internal")]
    static extern void AnimatorProbe_SetBool(int animator, int id, int value);
    [DllImport("__Internal")]
    static extern int AnimatorProbe_GetBool(int animator, int id);
    [DllImport("__Internal")]
    static extern int AnimatorProbe_GetCurrentState(int animator, int layer, out AnimatorStateInfo info);

    int animator;
    int speed;
    int jump;
    int frame;
    bool fading;
    int moves;
    float jumpTime;

    void Awake()
    {
        Application.targetFrameRate = 60;
        animator = GetComponent<Animator>().GetInstanceID();
        speed = Animator.StringToHash("Speed");
        jump = Animator.StringToHash("Jump");
    }

    void OnAnimatorMove()
    {
        ++moves;
    }

    static string F4(float value)
    {
        return value.ToString("F4", CultureInfo.InvariantCulture);
    }

    AnimatorStateInfo State()
    {
        AnimatorStateInfo info;
        AnimatorProbe_GetCurrentState(animator, 0, out info);
        return info;
    }

    void Update()
    {
        ++frame;
        if (frame == 10)
            AnimatorProbe_SetFloat(animator, speed, 0.25f);
        else if (frame == 20)
            AnimatorProbe_SetFloat(animator, speed, 1);
        else if (frame == 30)
            AnimatorProbe_SetFloat(animator, speed, 0.5f);
        else if (frame == 39)
            Time.timeScale = 0;
        else if (frame == 40)
            AnimatorProbe_SetFloat(animator, speed, 1);
        else if (frame == 42)
            Time.timeScale = 1;
        else if (frame == 50)
        {
            AnimatorProbe_SetFloat(animator, speed, 0);
            fading = true;
        }
        else if (frame == 100)
            AnimatorProbe_SetBool(animator, jump, 1);
    }

    void LateUpdate()
    {
        Vector3 p = body.localPosition;
        string at = "Walker frame " + frame + ": ";
        if (frame == 5)
            Debug.Log(at + "x=" + F4(p.x) + " held=" + F4(held) + " lamp=" + lamp.enabled + " Idle=" + State().IsName("Idle"));
        if (frame == 10 || frame == 20 || frame == 30 || (frame >= 40 && frame <= 43))
            Debug.Log(at + "x=" + F4(p.x));
        if (frame == 11)
            Debug.Log(at + "x=" + F4(p.x) + " exact=" + (p.x == 3) + " Move=" + State().IsName("Move") +
                      " held=" + F4(held) + " lamp=" + lamp.enabled);
        if (frame == 21 || frame == 31)
            Debug.Log(at + "x=" + F4(p.x));
        if (fading)
        {
            Debug.Log("Walker fade x=" + F4(p.x));
            if (p.x == 0 || frame > 90)
            {
                fading = false;
                Debug.Log(at + "faded Idle=" + State().IsName("Idle"));
            }
        }
        if (frame == 101)
        {
            AnimatorStateInfo state = State();
            jumpTime = state.normalizedTime;
            Debug.Log(at + "y=" + F4(p.y) + " Jump=" + state.IsName("Jump") + " trigger=" +
                      (AnimatorProbe_GetBool(animator, jump) != 0));
        }
        if (frame == 111)
        {
            AnimatorStateInfo state = State();
            Debug.Log(at + "y=" + F4(p.y) + " Jump=" + state.IsName("Jump") + " further=" + (state.normalizedTime > jumpTime));
        }
        if (frame == 60)
            Debug.Log(at + "OnAnimatorMove calls=" + moves);
    }
}
