using QuarnEngine;

// Logs, every frame after the behaviours moved them, where the anchored objects stand and how the
// fitted objects are scaled (in the panel's space), whether the animated object's animation plays,
// and whether anything wrote the half-width object's scale since the last frame.
public class UILayoutPlacement : MonoBehaviour
{
    public Transform topLeft;
    public Transform centred;
    public Transform animated;
    public Transform half;
    public Transform cover;
    public Transform contain;

    static string Xy(Vector3 v) { return v.x.ToString("F2") + "," + v.y.ToString("F2"); }

    void LateUpdate()
    {
        Animation a = animated.GetComponent<Animation>();
        Debug.Log("UILayout placement frame " + Time.frameCount + " topLeft " + Xy(topLeft.localPosition) +
                  " centred " + Xy(centred.localPosition) + " animated " + Xy(animated.localPosition) +
                  " playing " + (a != null && a.isPlaying) + " half " + Xy(half.localScale) +
                  " halfWritten " + half.hasChanged + " cover " + Xy(cover.localScale) + " contain " + Xy(contain.localScale));
        half.hasChanged = false;
    }
}
