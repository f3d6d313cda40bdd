using System.Globalization;
using QuarnEngine;

// A kinematic body moved and turned by tweens. The tween library gives each step's pose to the rigid
// body (MovePosition, MoveRotation) and puts the transform back, so the transform moves only if the
// physics step moved the body. Logs the pose after its own fixed steps 25 and 60: half-way through
// the one-second tweens, and after both have finished.
public class TweenHandOver : MonoBehaviour
{
    int steps;

    void Start()
    {
        HashTween.SnapshotTweenA(gameObject, HashTween.Hash(TweenKeys.position, new Vector3(14, 2, 0), TweenKeys.duration, 1f,
                                                            TweenKeys.ease, "linear"));
        HashTween.TweenRotateTo(gameObject, HashTween.Hash(TweenKeys.rotation, new Vector3(0, 90, 0), TweenKeys.duration, 1f,
                                                           TweenKeys.ease, "linear"));
    }

    void FixedUpdate()
    {
        if (steps == 25 || steps == 60)
        {
            Debug.Log("TweenLog after step " + steps + " position=" + PhysicsLog.Text(transform.position) + " turn=" +
                      transform.eulerAngles.y.ToString("F3", CultureInfo.InvariantCulture));
        }
        steps++;
    }
}
