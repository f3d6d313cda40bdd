using QuarnEngine;

public enum PlayDirection
{
    Backward = -1,
    Opposite = 0,
    Onward = 1,
}

public delegate void TweenFinishedHandler(UITweener tween);

/// The timing of one tween: delay, duration, direction, play style and easing. A concrete tween
/// turns the eased value into its property in ApplyValue.
public abstract class UITweener : UIRealTimeBehaviour
{
    public enum EasingMode
    {
        Linear = 0,
        Accelerate = 1,
        Decelerate = 2,
        AccelerateDecelerate = 3,
        BounceAtEnd = 4,
        BounceAtStart = 5,
    }

    public enum PlayStyle
    {
        PlayOnce = 0,
        Repeat = 1,
        BackAndForth = 2,
    }

    const float HalfPi = 1.5707964f;
    const float TwoPi = 6.2831855f;

    public TweenFinishedHandler finishedHandler;
    public AnimationCurve shapeCurve = DefaultShapeCurve();
    public GameObject notifyTarget;
    public string notifyMessage;
    public EasingMode easing = EasingMode.Linear;
    public PlayStyle playStyle = PlayStyle.PlayOnce;
    public bool useRealTime = true;
    public float delaySeconds;
    public float durationSeconds = 1f;
    public bool steeperEasing;
    public int groupId;
    bool started;
    float startTime;
    float cachedDuration;
    float stepPerSecond = 1f;
    float progress;

    static AnimationCurve DefaultShapeCurve()
    {
        return new AnimationCurve(new Keyframe(0f, 0f, 0f, 1f), new Keyframe(1f, 1f, 1f, 0f));
    }

    public float StepPerSecond
    {
        get
        {
            if (durationSeconds != cachedDuration)
            {
                cachedDuration = durationSeconds;
                stepPerSecond = Mathf.Abs(durationSeconds > 0f ? 1f / durationSeconds : 1000f);
            }
            return stepPerSecond;
        }
    }

    public float Progress { get { return progress; } }

    public PlayDirection PlayingDirection { get { return stepPerSecond < 0f ? PlayDirection.Backward : PlayDirection.Onward; } }

    public void Run(bool onward)
    {
        float step = Mathf.Abs(StepPerSecond);
        stepPerSecond = onward ? step : -step;
        enabled = true;
    }

    public void Rewind()
    {
        started = false;
        progress = stepPerSecond < 0f ? 1f : 0f;
        ApplyProgress(progress, false);
    }

    public void FlipDirection()
    {
        float step = StepPerSecond;
        stepPerSecond = progress > 0f ? -step : Mathf.Abs(step);
        enabled = true;
    }

    public static T StartOn<T>(GameObject target, float durationSeconds) where T : UITweener
    {
        T tween = target.GetComponent<T>();
        if (tween == null)
            tween = target.AddComponent<T>();
        tween.started = false;
        tween.durationSeconds = durationSeconds;
        tween.progress = 0f;
        tween.stepPerSecond = Mathf.Abs(tween.stepPerSecond);
        tween.playStyle = PlayStyle.PlayOnce;
        tween.shapeCurve = DefaultShapeCurve();
        tween.notifyTarget = null;
        tween.notifyMessage = null;
        tween.finishedHandler = null;
        tween.enabled = true;
        return tween;
    }

    /// Applies the end at once for a start with no duration; the tween is then done.
    protected void FinishAtOnceIfInstant()
    {
        if (durationSeconds <= 0f)
        {
            ApplyProgress(1f, true);
            enabled = false;
        }
    }

    void Start()
    {
        Update();
    }

    public void Update()
    {
        float delta = useRealTime ? AdvanceRealClock() : Time.deltaTime;
        float now = useRealTime ? LastRealTime : Time.time;
        Step(delta, now);
    }

    // One step with a given delta at a given clock reading.
    internal void Step(float delta, float now)
    {
        if (!started)
        {
            started = true;
            startTime = now + delaySeconds;
        }
        if (now < startTime)
            return;
        progress += StepPerSecond * delta;
        if (playStyle == PlayStyle.Repeat)
        {
            if (progress > 1f)
                progress -= Mathf.Floor(progress);
        }
        else if (playStyle == PlayStyle.BackAndForth)
        {
            if (progress > 1f)
            {
                progress = 1f - (progress - Mathf.Floor(progress));
                stepPerSecond = -stepPerSecond;
            }
            else if (progress < 0f)
            {
                progress = -progress;
                progress -= Mathf.Floor(progress);
                stepPerSecond = -stepPerSecond;
            }
        }
        if (playStyle == PlayStyle.PlayOnce && (progress > 1f || progress < 0f))
        {
            progress = Mathf.Clamp01(progress);
            ApplyProgress(progress, true);
            if (finishedHandler != null)
                finishedHandler(this);
            if (notifyTarget != null && !string.IsNullOrEmpty(notifyMessage))
                notifyTarget.SendMessage(notifyMessage, this, SendMessageOptions.DontRequireReceiver);
            if ((progress == 1f && stepPerSecond > 0f) || (progress == 0f && stepPerSecond < 0f))
                enabled = false;
        }
        else
        {
            ApplyProgress(progress, false);
        }
    }

    // Places the run at a given progress without applying it.
    internal void SetProgress(float p) { progress = p; }

    public void ApplyProgress(float p, bool finished)
    {
        ApplyValue(Ease(Mathf.Clamp01(p)), finished);
    }

    internal float Ease(float v)
    {
        switch (easing)
        {
            case EasingMode.Linear:
                break;
            case EasingMode.Accelerate:
                v = 1f - Mathf.Sin(HalfPi * (1f - v));
                if (steeperEasing)
                    v = v * v;
                break;
            case EasingMode.Decelerate:
                v = Mathf.Sin(HalfPi * v);
                if (steeperEasing)
                {
                    v = 1f - v;
                    v = 1f - v * v;
                }
                break;
            case EasingMode.AccelerateDecelerate:
                v = v - Mathf.Sin(TwoPi * v) / TwoPi;
                if (steeperEasing)
                {
                    float t = 2f * v - 1f;
                    float s = t < 0f ? -1f : 1f;
                    t = 1f - Mathf.Abs(t);
                    t = 1f - t * t;
                    v = s * t * 0.5f + 0.5f;
                }
                break;
            case EasingMode.BounceAtEnd:
                v = BounceCurve(v);
                break;
            case EasingMode.BounceAtStart:
                v = 1f - BounceCurve(1f - v);
                break;
        }
        if (shapeCurve != null)
            v = shapeCurve.Evaluate(v);
        return v;
    }

    public static float BounceCurve(float v)
    {
        const float k = 7.5625f;
        if (v < 0.363636f)
            return k * v * v;
        if (v < 0.727272f)
        {
            float w = v - 0.545454f;
            return k * w * w + 0.75f;
        }
        if (v < 0.90909f)
        {
            float w = v - 0.818181f;
            return k * w * w + 0.9375f;
        }
        float x = v - 0.9545454f;
        return k * x * x + 0.984375f;
    }

    public abstract void ApplyValue(float value, bool finished);
}
