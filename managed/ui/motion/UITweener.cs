using QuarnEngine;

/// The direction a tween or an animation plays in.
public enum PlayDirection
{
    /// From the end back to the start.
    Backward = -1,
    /// Against the direction played last.
    Opposite = 0,
    /// From the start to the end.
    Onward = 1,
}

/// Called with the tween when a one-shot tween reaches either end.
public delegate void TweenFinishedHandler(UITweener tween);

/// The timing of one tween: delay, duration, direction, play style and easing. A concrete tween
/// turns the eased value into its property in ApplyValue.
public abstract class UITweener : UIRealTimeBehaviour
{
    /// How a tween's progress is eased before the shaping curve.
    public enum EasingMode
    {
        /// No easing.
        Linear = 0,
        /// Starts slow and speeds up (a quarter sine).
        Accelerate = 1,
        /// Starts fast and slows down (a quarter sine).
        Decelerate = 2,
        /// Slow at both ends, fast in the middle.
        AccelerateDecelerate = 3,
        /// Bounces into the end, as a dropped ball settles.
        BounceAtEnd = 4,
        /// Bounces out of the start: BounceAtEnd turned round.
        BounceAtStart = 5,
    }

    /// What a tween does at the end of its run.
    public enum PlayStyle
    {
        /// Stops at the end, notifies and switches itself off.
        PlayOnce = 0,
        /// Starts again from the beginning (from the end when playing backward).
        Repeat = 1,
        /// Turns round at each end and plays back.
        BackAndForth = 2,
    }

    const float HalfPi = 1.5707964f;
    const float TwoPi = 6.2831855f;

    /// Called when a one-shot run reaches an end; StartOn clears it.
    public TweenFinishedHandler finishedHandler;
    /// Maps the eased progress (0 to 1) to the value applied; the default is the straight line, and null applies the eased progress.
    public AnimationCurve shapeCurve = DefaultShapeCurve();
    /// The object that gets notifyMessage, with the tween as its argument, when a one-shot run reaches an end; StartOn clears it.
    public GameObject notifyTarget;
    /// The message sent to notifyTarget when a one-shot run reaches an end; null or empty sends none.
    public string notifyMessage;
    /// How the progress is eased (none by default).
    public EasingMode easing = EasingMode.Linear;
    /// What happens at the end of a run (once by default).
    public PlayStyle playStyle = PlayStyle.PlayOnce;
    /// Whether the tween runs on the real-time clock, untouched by the time scale (on by default), or on the game's clock.
    public bool useRealTime = true;
    /// The wait, in seconds, from the tween's first update (again after Rewind or StartOn) to the start of the motion.
    public float delaySeconds;
    /// The length of one run, in seconds (1 by default); 0 or less runs in a thousandth of a second, and StartOn applies the end at once.
    public float durationSeconds = 1f;
    /// Whether the accelerating and decelerating easings are squared into a steeper curve.
    public bool steeperEasing;
    /// The group a UITweenTrigger plays the tween with (0 by default).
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

    /// The share of the run covered in a second: one over the duration (1000 for no duration), negative while running backward; a new duration keeps the direction.
    public float StepPerSecond
    {
        get
        {
            if (durationSeconds != cachedDuration)
            {
                cachedDuration = durationSeconds;
                float step = Mathf.Abs(durationSeconds > 0f ? 1f / durationSeconds : 1000f);
                stepPerSecond = stepPerSecond < 0f ? -step : step;
            }
            return stepPerSecond;
        }
    }

    /// How far the run has got, from 0 at the start to 1 at the end.
    public float Progress { get { return progress; } }

    /// Whether the tween runs onward or backward.
    public PlayDirection PlayingDirection { get { return stepPerSecond < 0f ? PlayDirection.Backward : PlayDirection.Onward; } }

    /// Sets the direction and switches the tween on, going on from its progress.
    public void Run(bool onward)
    {
        float step = Mathf.Abs(StepPerSecond);
        stepPerSecond = onward ? step : -step;
        enabled = true;
    }

    /// Puts the tween back at the start of its direction (the end when backward) and applies it; the delay counts again.
    public void Rewind()
    {
        started = false;
        progress = stepPerSecond < 0f ? 1f : 0f;
        ApplyProgress(progress, false);
    }

    /// Turns the tween round (onward when it is at the start) and switches it on.
    public void FlipDirection()
    {
        float step = StepPerSecond;
        stepPerSecond = progress > 0f ? -step : Mathf.Abs(step);
        enabled = true;
    }

    /// The tween of a type on an object (added when missing), reset to play once onward from the start over a duration, with the default curve and no notification, and switched on.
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

    /// Moves the run on by the frame's delta of its clock after the delay, wraps or turns it by the play style, and applies the value; a one-shot run at an end notifies and switches itself off.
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
            // Onward a run wraps past 1 back to the start, backward past 0 back to the end.
            if (progress > 1f || progress < 0f)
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

    /// Applies a progress (clamped to 0 to 1) through the easing and the shaping curve.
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

    /// The bounce easing: from 0 at 0 to 1 at 1 in four arcs, each bounce smaller than the last.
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

    /// Writes the eased value (0 at the start, 1 at the end; the shaping curve may leave that range) to the tween's property; finished is true on a one-shot run's last step.
    public abstract void ApplyValue(float value, bool finished);
}
