using QuarnEngine;

// The scene's read-out in the top left corner: the animator's state, with the share of the next
// one while it cross-fades, the parameters the director sets and the beacons' legacy clips.
public class AnimationReadout : MonoBehaviour
{
    public AnimationWalkDirector walker;

    static readonly string[] States = { "Idle", "Walk" };

    static string NameOf(AnimatorStateInfo state)
    {
        foreach (string name in States)
            if (state.IsName(name))
                return name;
        return "?";
    }

    // "Walk" in a state; "Idle -> Walk 62 %" while the animator cross-fades (the share of Walk
    // in the blend), or "Idle -> Walk" without the share.
    public static string Describe(Animator animator, bool share)
    {
        string now = NameOf(animator.GetCurrentAnimatorStateInfo(0));
        if (!animator.IsInTransition(0))
            return now;
        string next = now + " -> " + NameOf(animator.GetNextAnimatorStateInfo(0));
        if (!share)
            return next;
        return next + " " + ((int)(100 * animator.GetAnimatorTransitionInfo(0).normalizedTime)).ToString() + " %";
    }

    void OnGUI()
    {
        GUI.Box(new Rect(12, 12, 440, 118), "");
        GUI.Label(new Rect(24, 18, 420, 26), "Animator on a skinned figure: Idle, Walk");
        GUI.Label(new Rect(24, 44, 420, 26), "State: " + Describe(walker.Animator, true));
        GUI.Label(new Rect(24, 70, 420, 26), "Speed " + walker.Speed.ToString("F2") + "    Turn " + walker.Turn.ToString("F2"));
        GUI.Label(new Rect(24, 96, 420, 26), "Legacy Animation: Hover (amber), Spin (violet)");
    }
}
