using System.Collections;
using QuarnEngine;

/// Shrinks its object while its item is pressed and grows it back at the release. The change is
/// timed by the UI clock, so it keeps its speed when the game is paused with a time scale of zero.
public class SkUIPressScaler : SkUIControl
{
    public Vector3 restScale = Vector3.zero;
    public Vector3 pressedScale = new Vector3(0.9f, 0.9f, 0.9f);
    public float duration = 0.1f;
    public bool holdWhilePressed = true;
    public bool useTouchLift;
    public bool tweenRunning;
    public Vector3 tweenTo = Vector3.one;
    public Vector3 tweenFrom = Vector3.one;
    public float tweenElapsed;

    // Bumped on disable: a scale coroutine of an older generation ends at its next step.
    int routineGeneration;

    /// A change takes effect at the next enable.
    public bool UseTouchLift
    {
        get { return useTouchLift; }
        set { useTouchLift = value; }
    }

    void Awake()
    {
        restScale = transform.localScale;
    }

    void OnEnable()
    {
        if (sourceItem != null)
            Link(true);
        tweenRunning = false;
        tweenElapsed = 0f;
        transform.localScale = restScale;
    }

    // A running change is stopped too: the next enable starts again at rest.
    void OnDisable()
    {
        if (sourceItem != null)
            Link(false);
        routineGeneration++;
        tweenRunning = false;
    }

    void Link(bool link)
    {
        if (holdWhilePressed)
            LinkPress(HandlePressStart, HandleRelease, useTouchLift, link);
        else if (link)
            sourceItem.OnPressStart += HandlePressStart;
        else
            sourceItem.OnPressStart -= HandlePressStart;
    }

    public void HandlePressStart()
    {
        if (duration <= 0f)
        {
            transform.localScale = pressedScale;
            return;
        }
        transform.localScale = restScale;
        ChangeTo(pressedScale);
    }

    public void HandleRelease()
    {
        if (duration <= 0f)
        {
            transform.localScale = restScale;
            return;
        }
        ChangeTo(restScale);
    }

    // A running coroutine takes the new endpoints and keeps its elapsed time.
    void ChangeTo(Vector3 target)
    {
        tweenTo = target;
        tweenFrom = transform.localScale;
        if (!tweenRunning)
        {
            tweenRunning = true;
            StartCoroutine(ScaleRoutine());
        }
    }

    public IEnumerator ScaleRoutine()
    {
        int generation = routineGeneration;
        tweenElapsed = 0f;
        while (tweenElapsed < duration)
        {
            float fraction = Mathf.Clamp01(tweenElapsed / duration);
            transform.localScale = Vector3.Lerp(tweenFrom, tweenTo, fraction);
            yield return 0;
            if (generation != routineGeneration)
                yield break;
            tweenElapsed += SkUIClock.deltaTime;
        }
        transform.localScale = tweenTo;
        tweenRunning = false;
        // Without holding, reaching the pressed scale springs back; reaching rest ends the press
        // (springing back from rest again would restart the change every duration for ever).
        if (!holdWhilePressed && tweenTo != restScale)
            HandleRelease();
    }
}
