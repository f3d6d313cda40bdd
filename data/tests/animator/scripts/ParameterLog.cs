using System.Globalization;
using System.Runtime.InteropServices;
using QuarnEngine;

// Sets and reads the "Switches" controller's parameters through the Animator's calls, by name
// and by name hash, and logs what it reads back. Parameters are set in Update; the animator
// evaluates between Update and LateUpdate, where the state is read (through the test player's
// probe). A transition of duration 0 that a frame's evaluation starts ends in the next one, which
// then plays the new state and uses up the transition's triggers. Frames count from the first
// Update (LocomotionLog holds time still in frames 40 to 42, so nothing here happens then).
//  - frame 5: each type set by name and read by hash, then set by hash and read by name; unknown
//    names (null among them), calls of another type than the parameter's, and the animator
//    without a controller change nothing and read 0 / false;
//  - frame 10: Go set and reset before the animator runs: still Waiting at frame 11, Go false;
//  - frame 20: Go set (by hash): true in Update and still after the evaluation that starts the
//    transition; at frame 21 Leaping, and Go false;
//  - frame 30: Go set through SetBool (the bool calls reach triggers): Leaping has no transition
//    on Go, so it is still true at frame 31, where ResetTrigger clears it;
//  - frame 50: Gear 3 and Lit: Geared at frame 51, and Lit (a bool) still set after the
//    transition that took it.
public class ParameterLog : MonoBehaviour
{
    public Transform body;
    public Animator unwired;

    [DllImport("__Internal")]
    static extern int AnimatorProbe_GetCurrentState(int animator, int layer, out AnimatorStateInfo info);

    Animator animator;
    int pace;
    int lit;
    int gear;
    int go;
    int frame;
    string pending = "";

    void Awake()
    {
        animator = GetComponent<Animator>();
        pace = Animator.StringToHash("Pace");
        lit = Animator.StringToHash("Lit");
        gear = Animator.StringToHash("Gear");
        go = Animator.StringToHash("Go");
    }

    static string F4(float value)
    {
        return value.ToString("F4", CultureInfo.InvariantCulture);
    }

    string State()
    {
        AnimatorStateInfo info;
        AnimatorProbe_GetCurrentState(animator.GetInstanceID(), 0, out info);
        foreach (string name in new[] {"Waiting", "Leaping", "Geared"})
            if (info.IsName(name))
                return name;
        return "none";
    }

    void Update()
    {
        ++frame;
        string at = "Params frame " + frame + ": ";
        if (frame == 5)
        {
            animator.SetFloat("Pace", 0.75f);
            float floatByHash = animator.GetFloat(pace);
            animator.SetFloat(pace, 1.25f);
            animator.SetInteger("Gear", 2);
            int intByHash = animator.GetInteger(gear);
            animator.SetInteger(gear, 4);
            animator.SetBool("Lit", true);
            bool boolByHash = animator.GetBool(lit);
            Debug.Log(at + "float=" + F4(floatByHash) + "," + F4(animator.GetFloat("Pace")) + " int=" + intByHash + "," +
                      animator.GetInteger("Gear") + " bool=" + boolByHash + "," + animator.GetBool("Lit"));
            animator.SetBool(lit, false);
            Debug.Log(at + "cleared bool=" + animator.GetBool("Lit") + "," + animator.GetBool(lit));

            animator.SetFloat("Missing", 3);
            animator.SetInteger("Missing", 3);
            animator.SetBool("Missing", true);
            animator.SetTrigger("Missing");
            animator.SetFloat((string)null, 3);
            Debug.Log(at + "unknown float=" + F4(animator.GetFloat("Missing")) + " int=" + animator.GetInteger("Missing") +
                      " bool=" + animator.GetBool("Missing") + " null=" + F4(animator.GetFloat((string)null)) +
                      " hash=" + F4(animator.GetFloat(12345)));

            animator.SetFloat("Gear", 9);
            animator.SetInteger("Pace", 7);
            animator.SetBool("Pace", true);
            animator.SetTrigger("Lit");
            animator.SetInteger(go, 1);
            animator.SetFloat(go, 1);
            Debug.Log(at + "wrong type Gear=" + animator.GetInteger(gear) + " asFloat=" + F4(animator.GetFloat(gear)) +
                      " Pace=" + F4(animator.GetFloat(pace)) + " asInt=" + animator.GetInteger(pace) +
                      " asBool=" + animator.GetBool(pace) + " Lit=" + animator.GetBool(lit) + " Go=" + animator.GetBool(go) +
                      " GoAsInt=" + animator.GetInteger(go));

            unwired.SetFloat("Pace", 1);
            unwired.SetInteger(gear, 3);
            unwired.SetBool("Lit", true);
            unwired.SetTrigger(go);
            Debug.Log(at + "unbound float=" + F4(unwired.GetFloat("Pace")) + " int=" + unwired.GetInteger(gear) +
                      " bool=" + unwired.GetBool("Lit") + " trigger=" + unwired.GetBool(go));
        }
        else if (frame == 10)
        {
            animator.SetTrigger("Go");
            bool set = animator.GetBool("Go");
            animator.ResetTrigger(go);
            Debug.Log(at + "set=" + set + " reset=" + animator.GetBool(go));
        }
        else if (frame == 20)
        {
            animator.SetTrigger(go);
            pending = " pending=" + animator.GetBool("Go");
        }
        else if (frame == 30)
            animator.SetBool("Go", true);
        else if (frame == 50)
        {
            animator.SetInteger("Gear", 3);
            animator.SetBool(lit, true);
        }
    }

    void LateUpdate()
    {
        string at = "Params frame " + frame + ": ";
        Vector3 p = body.localPosition;
        if (frame == 5 || frame == 11 || frame == 20 || frame == 21 || frame == 51)
            Debug.Log(at + State() + " x=" + F4(p.x) + " y=" + F4(p.y) + pending + " Go=" + animator.GetBool("Go") +
                      " Lit=" + animator.GetBool("Lit") + " Gear=" + animator.GetInteger("Gear"));
        if (frame == 31)
        {
            bool held = animator.GetBool(go);
            animator.ResetTrigger("Go");
            Debug.Log(at + State() + " held=" + held + " reset=" + animator.GetBool("Go"));
        }
        pending = "";
    }
}
