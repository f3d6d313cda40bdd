using System.Globalization;
using QuarnEngine;

// Logs how far root motion carries "Strider": its clip's motion curves go +1 z a second, looping,
// and the animator moves the object by them (no script takes "OnAnimatorMove" here). From frame
// 45 to frame 105 the player steps 60 times 1/60 s (LocomotionLog stops time in frames 40 to 42):
// one whole cycle, across the loop's end.
public class StrideLog : MonoBehaviour
{
    int frame;
    float start;

    static string F4(float value)
    {
        return value.ToString("F4", CultureInfo.InvariantCulture);
    }

    void Update()
    {
        ++frame;
    }

    void LateUpdate()
    {
        Vector3 p = transform.position;
        if (frame == 45)
            start = p.z;
        if (frame == 105)
            Debug.Log("Strider moved z=" + F4(p.z - start) + " x=" + F4(p.x) + " y=" + F4(p.y));
    }
}
