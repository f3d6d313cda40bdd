using System.Globalization;
using QuarnEngine;

// Logs, once at start, the names of the controller and the avatar it holds, what the built clip it holds shows
// (range, frame rate, wrap mode and local bounds), the length of a clip it makes with one linear
// curve, and two curve evaluations.
public class ClipLogBehaviour : MonoBehaviour
{
    public AnimationClip clip;
    public Object controller;
    public Object avatar;

    void Start()
    {
        Debug.Log("ClipLog controller=" + (controller == null ? "null" : controller.name));
        Debug.Log("ClipLog avatar=" + (avatar == null ? "null" : avatar.name));
        if (clip == null)
        {
            Debug.Log("ClipLog no clip");
            return;
        }
        Bounds bounds = clip.localBounds;
        Debug.Log("ClipLog built length=" + Text(clip.length) + " frameRate=" + Text(clip.frameRate) + " wrapMode=" +
                  clip.wrapMode + " localBounds=" + Text(bounds.center) + " " + Text(bounds.extents));

        AnimationClip made = new AnimationClip();
        made.SetCurve("A", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, 2, 1));
        Debug.Log("ClipLog made length=" + Text(made.length));

        Debug.Log("ClipLog linear at 0.5=" + Text(AnimationCurve.Linear(0, 0, 1, 1).Evaluate(0.5f)));
        AnimationCurve ease = AnimationCurve.EaseInOut(0, 0, 1, 1);
        Debug.Log("ClipLog ease at 0.5=" + Text(ease.Evaluate(0.5f)) + " under 0.25 at 0.25=" +
                  (ease.Evaluate(0.25f) < 0.25f));
    }

    // Shortest round-trip text, independent of the culture, so logs compare exactly.
    static string Text(float value)
    {
        return value.ToString("R", CultureInfo.InvariantCulture);
    }

    static string Text(Vector3 value)
    {
        return "(" + Text(value.x) + ", " + Text(value.y) + ", " + Text(value.z) + ")";
    }
}
