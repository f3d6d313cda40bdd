using System.Globalization;
using System.Runtime.InteropServices;
using QuarnEngine;

// Samples clips onto game objects and watches an override controller play. Frames count from the
// first Update, as LocomotionLog's do.
//  - frame 3: GameObject.SampleAnimation of the legacy clip "Slide" at 0.25 on the plain object
//    (its curves evaluated directly) and of the generic clip "Ramp" at 0.25 on "Sampled", whose
//    Animator poses it: both read x 0.25 exactly;
//  - frame 10: Speed 0.25 on this object's Animator, whose "SlowLocomotion" plays Locomotion with
//    Crawl (x 1) for Walk: frame 11 reads Body at 0.75 x 1 + 0.25 x 6 = 2.25.
public class SampleLog : MonoBehaviour
{
    public AnimationClip slide;
    public AnimationClip ramp;
    public GameObject plain;
    public Transform sampledBody;
    public Transform slowBody;

    [DllImport("__Internal")]
    static extern void AnimatorProbe_SetFloat(int animator, int id, float value);

    int frame;

    static string F4(float value)
    {
        return value.ToString("F4", CultureInfo.InvariantCulture);
    }

    void Update()
    {
        ++frame;
        if (frame == 3)
        {
            plain.SampleAnimation(slide, 0.25f);
            sampledBody.parent.gameObject.SampleAnimation(ramp, 0.25f);
            float x = plain.transform.localPosition.x;
            float y = sampledBody.localPosition.x;
            Debug.Log("Sample legacy x=" + F4(x) + " exact=" + (x == 0.25f));
            Debug.Log("Sample generic x=" + F4(y) + " exact=" + (y == 0.25f));
        }
        if (frame == 10)
            AnimatorProbe_SetFloat(GetComponent<Animator>().GetInstanceID(), Animator.StringToHash("Speed"), 0.25f);
    }

    void LateUpdate()
    {
        if (frame == 11)
            Debug.Log("Sample override x=" + F4(slowBody.localPosition.x));
    }
}
