using QuarnEngine;

// Frame 20 makes the overlay (a second one is refused) and fades it to half over one second; frame
// 100 removes it and frame 101 moves the depth of an overlay that is gone. Every frame logs the
// fade's fraction.
public class ScreenFadeSceneBehaviour : MonoBehaviour
{
    GameObject overlay;

    void Update()
    {
        int frame = Time.frameCount;
        if (frame == 20)
        {
            overlay = HashTween.ScreenFadeCreate();
            Debug.Log("ScreenFade created " + (overlay != null) + ", second refused " + (HashTween.ScreenFadeCreate() == null));
            HashTween.TweenScreenFadeTo(0.5f, 1f);
        }
        if (frame == 100)
            HashTween.ScreenFadeRemove();
        if (frame == 101)
        {
            HashTween.ScreenFadeSetDepth(5);
            Debug.Log("ScreenFade gone " + (!HashTween.screenFadeObject));
        }
        HashTween tween = overlay ? overlay.GetComponent<HashTween>() : null;
        string state = !overlay ? "none" : tween ? tween.fraction.ToString("R") : "done";
        Debug.Log("ScreenFade frame " + frame + " fraction " + state);
    }
}
