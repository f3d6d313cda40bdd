using System.Collections;
using QuarnEngine;

/// Shrinks its object while its item is pressed and grows it back at the release. The change is
/// timed by the UI clock, so it keeps its speed when the game is paused with a time scale of zero.
public class SkUIPressScaler : SkUIControl
{
    /// The object's scale at rest, taken from its scale when it wakes.
    public Vector3 restScale = Vector3.zero;
    /// The scale the object shrinks to while pressed (0.9 on each axis unless set).
    public Vector3 pressedScale = new Vector3(0.9f, 0.9f, 0.9f);
    /// How long each change of scale takes, in seconds of the UI clock; 0 or less jumps at once.
    public float duration = 0.1f;
    /// Whether the object stays small until the release; when off, it springs back as soon as it reaches the
    /// pressed scale.
    public bool holdWhilePressed = true;
    /// Whether the release is the touch's lift, wherever it is, in place of the item's press end.
    public bool useTouchLift;
    /// Whether a change of scale is under way.
    public bool tweenRunning;
    /// The scale the running change ends at.
    public Vector3 tweenTo = Vector3.one;
    /// The scale the running change started from.
    public Vector3 tweenFrom = Vector3.one;
    /// The time the running change has taken so far, in seconds of the UI clock.
    public float tweenElapsed;

    // Bumped on disable: a scale coroutine of an older generation ends at its next step.
    int routineGeneration;

    /// Whether the release is the touch's lift (useTouchLift); a change takes effect at the next enable.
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

    /// Starts shrinking from the rest scale to the pressed scale (or jumps there when duration is 0 or less):
    /// what a press on the item does.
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

    /// Starts growing back to the rest scale from where the object is (or jumps there when duration is 0 or
    /// less): what the release does.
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

    /// A coroutine that blends the scale from tweenFrom to tweenTo over the duration by the UI clock; it ends
    /// early when the scaler is disabled.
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
