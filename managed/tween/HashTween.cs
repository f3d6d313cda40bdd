using System;
using System.Collections;
using System.Collections.Generic;
using QuarnEngine;

/// One tween on one game object: launched by a static entry point with an argument table, it reads
/// the table on waking, waits its delay, generates its start and end values once, eases and applies
/// them every frame, fires its callbacks, loops or removes itself. The class also holds the static
/// entry points of every kind (value, move, scale, rotate, look, colour, alpha, audio, one-shot
/// sound, shake, punch, screen fade; all but value also in a positional form that builds the
/// argument table), the calls that stop, pause, resume and count tweens, the easing curves, the
/// follow forms a script calls once per frame to smooth a value toward a target, the path curve
/// with helpers to place an object on it, sample and measure it, debug drawing of paths and
/// polylines, and the screen-fade overlay.
public partial class HashTween : MonoBehaviour
{
    /// What a tween does when a run ends: the table's "looptype" (default None).
    public enum LoopKind
    {
        /// One run: the tween then discards itself.
        None,
        /// Each run starts again from the start values, after the delay.
        Restart,
        /// Runs go from the start values to the end ones and back in turn, each after the delay.
        Alternate
    }

    /// Material colour properties the colour kind writes; member 0 is the default.
    public enum ColorProperty
    {
        /// The material's main colour, "_Color".
        _Color,
        /// The material's specular colour, "_SpecColor".
        _SpecColor,
        /// The material's emissive colour, "_Emission".
        _Emission,
        /// The material's reflection colour, "_ReflectColor".
        _ReflectColor
    }

    /// An applier: writes the tween's values at the current fraction onto its target, once a frame while it runs.
    public delegate void ApplyStep();

    /// Every launched tween's table, newest first, until the tween is disposed.
    public static List<Hashtable> registry = new List<Hashtable>();

    /// The tween's ID, its table's "id": a new GUID text unless the caller gave one; the registry entry goes by it.
    public string id;
    /// The tween's kind text, its table's "type" (one of the TweenKeys kinds, as "move").
    public string kind;
    /// The tween's method text within its kind, its table's "method" (as "to" or "by"); null for a one-shot sound.
    public string method;
    /// The tween's name, its table's "name", which StopTweensNamed looks for; null when the caller gave none.
    public string tweenName;
    /// The tween's argument table, taken as the component wakes; the tween also writes into it (a value tween's current value, a path move's look target).
    public Hashtable args;
    /// The curve of easing, chosen by SelectEasing; null for a punch, whose appliers use PunchCurve without it.
    public EaseFunction easeFunction;
    /// The kind's applier, run every frame while the tween runs; null until the set-up, and when no applier matches the kind and method.
    public ApplyStep applyStep;
    /// The audio source an audio or one-shot sound tween drives; null for the other kinds.
    public AudioSource audioSource;
    /// The Vector3 working values of the move, scale, rotate, look, shake and punch kinds and of a Vector3 value tween: start in 0, end in 1, current in 2 (a path move keeps its padded points here).
    public Vector3[] vectorValues;
    /// The working values of a Vector2 value tween and of the audio kind (x volume, y pitch): start, end, current.
    public Vector2[] pairValues;
    /// The colours of the colour kind, one row per material (one row for the other targets) and of a colour value tween: columns start, end, current.
    public Color[,] colorTable;
    /// A float value tween's start, end and current value.
    public float[] floatValues;
    /// A Rect value tween's start, end and current value.
    public Rect[] rectValues;
    /// A path move's curve; null for the other kinds.
    public CurvePath path;
    /// The game object's transform, taken as the component wakes.
    public Transform cachedTransform;
    /// The easing, the table's "easetype" (default ExponentialOut).
    public EaseType easing;
    /// The run's length in seconds: the table's "time" (default 1), or the distance over a "speed" above 0, or a one-shot sound's clip length over its pitch; a run of zero or less jumps to its end after one frame.
    public float duration;
    /// Seconds waited before the run begins and before each loop's restart, the table's "delay" (default 0); pausing in a delay wait keeps what is left of that wait here (0 at least) until it has been waited out, and the next wait is the whole delay again.
    public float delaySeconds;
    /// What follows a run, the table's "looptype" (default None).
    public LoopKind loopKind;
    /// True from the moment the run begins until it finishes (the appliers step only then).
    public bool running;
    /// True after PauseTweens disabled the component, until it is enabled again.
    public bool paused;
    /// Seconds of the current run so far, in game time (real time in real-time mode); zero again at each loop.
    public float elapsed;
    /// How far the run has gone, 0 at the start values and 1 at the end ones (counting down while backward); the appliers ease by it.
    public float fraction;
    /// The game time at which the current delay wait began.
    public float delayBegan;
    /// True once a loop has restarted: later begins skip the duplicate check and the set-up, keeping the values of the first run.
    public bool loopRestart;
    /// True while an alternating loop runs from the end values back to the start ones.
    public bool backward;
    /// True after a tween paused in its delay was resumed: the restarted delay wait then begins the run itself.
    public bool resumedInDelay;
    /// True when the object had a rigid body as the component woke: the tween then steps in FixedUpdate and hands its moves and turns to the body.
    public bool usesRigidbody;
    /// The real time (seconds since start-up) at the last clock step, from which real-time mode measures the next one.
    public float realTimeMark;
    /// True when the run advances by real time instead of the frame time, the table's "ignoretimescale" (default false).
    public bool realTimeMode;
    /// The material colour property a colour tween reads and writes on a renderer, the table's "namedcolorvalue" (default _Color).
    public ColorProperty colorProperty;
    /// The axes of relative moves and turns, rotation shakes and punches, the table's "space" (default the object's own axes).
    public TransformSpace moveSpace;
    /// True to move and turn in the parent's space, the table's "islocal" (default false).
    public bool localSpace;
    /// The position (or Euler angles) before the latest step: a rigid body's transform goes back to it while the body makes the move.
    public Vector3 beforeStep;
    /// The position (or Euler angles) the latest step reached, handed to the rigid body when there is one.
    public Vector3 afterStep;
    // Set by Discard: a generator that found nothing to animate stops its tween from running.
    bool disposed;
    // The table's delay: a pause shortens only the wait it stops, so each later wait is this long.
    float wholeDelay;
    // Which delay wait is pending: the one before the first run or a loop's restart wait (also
    // while a pause has stopped it); none while the tween runs.
    enum PendingWait { None, First, Restart }
    PendingWait pendingWait;
    // True while a delay wait is counting, from delayBegan; false before the tween's first frame
    // (its Start has not begun the wait yet) and while a pause has stopped the wait.
    bool waitCounting;
    // True once Start has run: a tween paused before it leaves the first wait to Start.
    bool started;
    // True once a callback whose receiver is gone has been reported.
    bool reportedGoneReceiver;

    // The table of the launch whose component is being added: Awake takes it, so a component
    // never reads a table another launch made for the same object.
    static Hashtable launching;

    // The frame clock; tests drive it by hand.
    internal static bool clockOverridden;
    internal static float overrideDeltaTime, overrideRealTime, overrideGameTime;
    static float FrameTime() { return clockOverridden ? overrideDeltaTime : Time.deltaTime; }
    static float RealTime() { return clockOverridden ? overrideRealTime : Time.realtimeSinceStartup; }
    static float GameTime() { return clockOverridden ? overrideGameTime : Time.time; }

    const string OddCountError = "HashTween.Hash needs key/value pairs: an even number of arguments.";
    const string CallbackTypeError = "A tween callback must name a method as text.";
    const string EasingWarning = "The ease argument names no ease type; using the default.";
    const string StartFailedError = "A tween that could not start was discarded: ";
    const string GoneReceiverWarning = "The receiver of a tween callback is gone; the callback is skipped: ";

    // ---- Argument tables and launching ----

    /// Builds an argument table from alternating keys and values; an odd number of arguments logs an error and gives null.
    public static Hashtable Hash(params object[] pairs)
    {
        if (pairs.Length % 2 != 0)
        {
            Debug.LogError(OddCountError);
            return null;
        }
        Hashtable table = new Hashtable(pairs.Length / 2);
        for (int i = 0; i < pairs.Length - 1; i += 2)
            table.Add(pairs[i], pairs[i + 1]);
        return table;
    }

    /// A copy of the table with int and double values as floats and every key in lower case. The given table receives the float conversions too.
    public static Hashtable NormalizeArgs(Hashtable table)
    {
        Hashtable copy = new Hashtable(table.Count), result = new Hashtable(table.Count);
        foreach (DictionaryEntry entry in table)
            copy.Add(entry.Key, entry.Value);
        foreach (DictionaryEntry entry in copy)
        {
            if (entry.Value == null)
                continue;
            Type type = entry.Value.GetType();
            if (type == typeof(int))
                table[entry.Key] = (float)(int)entry.Value;
            else if (type == typeof(double))
                table[entry.Key] = (float)(double)entry.Value;
        }
        foreach (DictionaryEntry entry in table)
            result.Add(entry.Key.ToString().ToLower(), entry.Value);
        return result;
    }

    /// A new unique tween ID: a GUID as text.
    public static string NewTweenId()
    {
        return Guid.NewGuid().ToString();
    }

    /// Launches a tween on the target: gives the table an ID and the target when it lacks them, puts it first in the registry and adds the HashTween component that runs it (the table is used as given, not normalised).
    public static void Attach(GameObject target, Hashtable table)
    {
        if (!table.Contains(TweenKeys.id))
            table[TweenKeys.id] = NewTweenId();
        if (!table.Contains(TweenKeys.target))
            table[TweenKeys.target] = target;
        registry.Insert(0, table);
        Hashtable outer = launching;
        launching = table;
        try
        {
            target.AddComponent<HashTween>();
        }
        finally
        {
            launching = outer;
        }
    }

    internal void Awake()
    {
        cachedTransform = transform;
        ReadArgs();
        wholeDelay = delaySeconds;
        if (delaySeconds > 0f)
            pendingWait = PendingWait.First;
        realTimeMark = RealTime();
    }

    /// Takes the tween's table (the launch in progress, else this object's newest registered table, else an empty one) and reads its ID, kind, method, name, time, delay, easing, loop, spaces, clock and colour property, with the defaults where a key is absent.
    public void ReadArgs()
    {
        if (launching != null && ReferenceEquals(launching[TweenKeys.target], gameObject))
        {
            args = launching;
            launching = null;
        }
        else
        {
            foreach (Hashtable table in registry)
            {
                GameObject owner = table[TweenKeys.target] as GameObject;
                if (owner != null && owner == gameObject)
                {
                    args = table;
                    break;
                }
            }
        }
        if (args == null)
            args = new Hashtable();
        id = args[TweenKeys.id] as string;
        kind = args[TweenKeys.kind] as string;
        tweenName = args[TweenKeys.name] as string;
        method = args[TweenKeys.method] as string;
        duration = args.Contains(TweenKeys.duration) ? (float)args[TweenKeys.duration] : DefaultValues.defaultDuration;
        delaySeconds = args.Contains(TweenKeys.delay) ? (float)args[TweenKeys.delay] : DefaultValues.defaultDelay;
        if (rigidbody != null)
            usesRigidbody = true;
        colorProperty = ReadEnum(TweenKeys.colorProperty, (ColorProperty)DefaultValues.defaultColorProperty, (ColorProperty)0,
                                 "The colour-property argument names no colour property; using the default.");
        loopKind = ReadEnum(TweenKeys.loop, LoopKind.None, LoopKind.None, "The loop argument names no loop kind; using none.");
        easing = ReadEnum(TweenKeys.ease, (EaseType)DefaultValues.defaultEasing, (EaseType)DefaultValues.defaultEasing, EasingWarning);
        moveSpace = ReadEnum(TweenKeys.space, (TransformSpace)DefaultValues.defaultSpace, (TransformSpace)DefaultValues.defaultSpace,
                             "The space argument names no space; using the default.");
        localSpace = args.Contains(TweenKeys.local) ? (bool)args[TweenKeys.local] : DefaultValues.defaultLocal;
        realTimeMode = args.Contains(TweenKeys.realTime) ? (bool)args[TweenKeys.realTime] : DefaultValues.defaultRealTime;
        SelectEasing();
    }

    T ReadEnum<T>(string key, T absent, T failed, string warning) where T : struct
    {
        if (!args.Contains(key))
            return absent;
        object value = args[key];
        if (value is T)
            return (T)value;
        string text = value as string;
        if (text != null)
        {
            foreach (string member in Enum.GetNames(typeof(T)))
                if (string.Equals(member, text, StringComparison.OrdinalIgnoreCase))
                    return (T)Enum.Parse(typeof(T), member);
        }
        Debug.LogWarning(warning);
        return failed;
    }

    /// Sets easeFunction to the curve of easing (null for a punch, whose appliers use PunchCurve). Punch on any other kind, and a number that is no curve's, are an unknown easing: they warn and take the default.
    public void SelectEasing()
    {
        easeFunction = CurveOf((int)easing);
        if (easeFunction != null || kind == TweenKeys.punchKind)
            return;
        Debug.LogWarning(EasingWarning);
        easing = (EaseType)DefaultValues.defaultEasing;
        easeFunction = CurveOf((int)easing);
    }

    /// Picks the applier of the tween's kind and method and runs its set-up, which reads the start values and works out the end ones; an unknown kind or method leaves the tween without an applier, doing nothing for its time.
    public void DispatchSetUp()
    {
        if (kind == null)
            return;
        ApplyStep step = null;
        Action prepare = null;
        if (kind == TweenKeys.oneShotSoundKind)
        {
            applyStep = StepOneShotSound;
            PrepareOneShotSound();
            return;
        }
        if (method == null)
            return;
        switch (kind)
        {
            case TweenKeys.valueKind:
                switch (method)
                {
                    case TweenKeys.floatMethod: prepare = PrepareFloatValue; step = StepFloatValue; break;
                    case TweenKeys.vector2Method: prepare = PrepareVector2Value; step = StepVector2Value; break;
                    case TweenKeys.vector3Method: prepare = PrepareVector3Value; step = StepVector3Value; break;
                    case TweenKeys.colorMethod: prepare = PrepareColorValue; step = StepColorValue; break;
                    case TweenKeys.rectMethod: prepare = PrepareRectValue; step = StepRectValue; break;
                }
                break;
            case TweenKeys.moveKind:
                switch (method)
                {
                    case TweenKeys.toMethod:
                        if (args.Contains(TweenKeys.path)) { prepare = PreparePathMove; step = StepPathMove; }
                        else { prepare = PrepareMoveTo; step = StepMoveTo; }
                        break;
                    case TweenKeys.byMethod:
                    case TweenKeys.addMethod: prepare = PrepareMoveRelative; step = StepMoveRelative; break;
                }
                break;
            case TweenKeys.scaleKind:
                switch (method)
                {
                    case TweenKeys.toMethod: prepare = PrepareScaleTo; step = StepScale; break;
                    case TweenKeys.byMethod: prepare = PrepareScaleMultiply; step = StepScale; break;
                    case TweenKeys.addMethod: prepare = PrepareScaleAdd; step = StepScale; break;
                }
                break;
            case TweenKeys.rotateKind:
                switch (method)
                {
                    case TweenKeys.toMethod: prepare = PrepareRotateTo; step = StepRotateTo; break;
                    case TweenKeys.addMethod: prepare = PrepareRotateAdd; step = StepRotateRelative; break;
                    case TweenKeys.byMethod: prepare = PrepareRotateTurns; step = StepRotateRelative; break;
                }
                break;
            case TweenKeys.lookKind:
                if (method == TweenKeys.toMethod) { prepare = PrepareLook; step = StepLook; }
                break;
            case TweenKeys.shakeKind:
                switch (method)
                {
                    case TweenKeys.positionMethod: prepare = PrepareShakePosition; step = StepShakePosition; break;
                    case TweenKeys.scaleMethod: prepare = PrepareShakeScale; step = StepShakeScale; break;
                    case TweenKeys.rotationMethod: prepare = PrepareShakeRotation; step = StepShakeRotation; break;
                }
                break;
            case TweenKeys.punchKind:
                switch (method)
                {
                    case TweenKeys.positionMethod: prepare = PreparePunchPosition; step = StepPunchPosition; break;
                    case TweenKeys.rotationMethod: prepare = PreparePunchRotation; step = StepPunchRotation; break;
                    case TweenKeys.scaleMethod: prepare = PreparePunchScale; step = StepPunchScale; break;
                }
                break;
            case TweenKeys.colorKind:
                if (method == TweenKeys.toMethod) { prepare = PrepareColor; step = StepColor; }
                break;
            case TweenKeys.audioKind:
                if (method == TweenKeys.toMethod) { prepare = PrepareAudio; step = StepAudio; }
                break;
        }
        if (prepare == null)
            return;
        applyStep = step;
        prepare();
    }

    // ---- Per-frame life ----

    internal IEnumerator Start()
    {
        started = true;
        if (delaySeconds > 0f)
            yield return StartCoroutine("WaitThenBegin");
        Begin();
    }

    // Waits delaySeconds from delayBegan: a WaitForSeconds in game time, or, while the tests
    // drive the clock by hand, a frame-by-frame look at that clock (the engine's waits cannot
    // see it).
    IEnumerator WaitDelay()
    {
        if (delaySeconds <= 0f)
            yield break;
        if (!clockOverridden)
        {
            yield return new WaitForSeconds(delaySeconds);
            yield break;
        }
        while (GameTime() - delayBegan < delaySeconds)
            yield return null;
    }

    IEnumerator WaitThenBegin()
    {
        delayBegan = GameTime();
        pendingWait = PendingWait.First;
        waitCounting = true;
        for (IEnumerator wait = WaitDelay(); wait.MoveNext();)
            yield return wait.Current;
        EndDelayWait();
        if (resumedInDelay)
        {
            resumedInDelay = false;
            Begin();
        }
    }

    IEnumerator WaitThenRestart()
    {
        if (delaySeconds > 0f)
        {
            delayBegan = GameTime();
            pendingWait = PendingWait.Restart;
            waitCounting = true;
            for (IEnumerator wait = WaitDelay(); wait.MoveNext();)
                yield return wait.Current;
        }
        EndDelayWait();
        loopRestart = true;
        Begin();
    }

    // A wait is over: none is pending, and a wait a pause shortened leaves the whole delay for the next.
    void EndDelayWait()
    {
        pendingWait = PendingWait.None;
        waitCounting = false;
        delaySeconds = wholeDelay;
    }

    // Stops the pending delay wait (for a pause) and keeps what is left of it in delaySeconds: the
    // delay less the time this wait has counted, nothing of it before the tween's first frame.
    internal void StopDelayWait()
    {
        if (pendingWait == PendingWait.None)
            return;
        float waited = waitCounting ? GameTime() - delayBegan : 0f;
        delaySeconds = Mathf.Max(0f, delaySeconds - waited);
        if (waitCounting)
            StopCoroutine(pendingWait == PendingWait.Restart ? "WaitThenRestart" : "WaitThenBegin");
        waitCounting = false;
    }

    internal void Update()
    {
        if (running && !usesRigidbody)
            Step();
    }

    internal void FixedUpdate()
    {
        if (running && usesRigidbody)
            Step();
    }

    void Step()
    {
        if (!backward)
        {
            if (fraction < 1f) Advance();
            else Finish();
        }
        else
        {
            if (fraction > 0f) Advance();
            else Finish();
        }
    }

    internal void OnEnable()
    {
        if (!paused)
            return;
        paused = false;
        // Paused before its first frame, the tween has not begun its wait: Start, which the engine
        // runs once the component is enabled again, waits what is left. A tween paused while it ran
        // simply goes on.
        if (!started || pendingWait == PendingWait.None)
            return;
        if (pendingWait == PendingWait.First)
            resumedInDelay = true;
        RestartDelayWait();
    }

    internal void OnDisable()
    {
    }

    /// Starts the delay wait a pause stopped again, for what is left of it (after a resume in the delay): the wait before the first run, or a loop's restart wait; the run begins when it ends, once.
    public void RestartDelayWait()
    {
        StartCoroutine(pendingWait == PendingWait.Restart ? "WaitThenRestart" : "WaitThenBegin");
    }

    /// Adds the frame's time (the real time passed, in real-time mode) to elapsed and works out fraction from it; a run of zero or negative duration jumps to its end.
    public void AdvanceClock()
    {
        if (realTimeMode)
            elapsed += RealTime() - realTimeMark;
        else
            elapsed += FrameTime();
        // A run of no length is over at once: its fraction is the run's end, never infinite or NaN.
        if (duration <= 0f)
            fraction = backward ? 0f : 1f;
        else if (backward)
            fraction = 1f - elapsed / duration;
        else
            fraction = elapsed / duration;
        realTimeMark = RealTime();
    }

    /// Sends the method named under the callback key (as "oncomplete") to the key's receiver ("oncompletetarget", else this object) with its "params" value, if the table names one; a child's copy of a colour tween sends nothing, a name that is not text logs an error and discards the tween, and a receiver that is gone (destroyed) is skipped, with one warning for the tween.
    public void FireCallback(string callbackKey)
    {
        if (!args.Contains(callbackKey) || args.Contains(TweenKeys.isChild))
            return;
        string targetKey = callbackKey + TweenKeys.target;
        GameObject receiver = args.Contains(targetKey) ? (GameObject)args[targetKey] : gameObject;
        string message = args[callbackKey] as string;
        if (message == null)
        {
            Debug.LogError(CallbackTypeError);
            // The tween leaves the registry with its component, so no ghost entry stays behind.
            Discard();
            return;
        }
        if (receiver == null)
        {
            if (!reportedGoneReceiver)
                Debug.LogWarning(GoneReceiverWarning + callbackKey);
            reportedGoneReceiver = true;
            return;
        }
        receiver.SendMessage(message, args[callbackKey + TweenKeys.parameterSuffix], SendMessageOptions.DontRequireReceiver);
    }

    /// Ends the tween: takes its table out of the registry and destroys the component.
    public void Discard()
    {
        disposed = true;
        LeaveRegistry();
        Destroy(this);
    }

    // A component destroyed without Discard (its game object destroyed, or the scene replaced by a
    // level load) takes its entry along too: a ghost entry would hold the argument table and the
    // target's wrapper for the rest of the run.
    internal void OnDestroy()
    {
        LeaveRegistry();
    }

    void LeaveRegistry()
    {
        for (int i = registry.Count - 1; i >= 0; --i)
        {
            string entryId = registry[i][TweenKeys.id] as string;
            if (entryId != null && entryId == id)
                registry.RemoveAt(i);
        }
    }

    /// When the tween first begins, settles a clash with a running tween of the same kind and method on the object: one with other arguments is discarded, one with the same arguments makes this one discard itself.
    public void ResolveDuplicates()
    {
        foreach (HashTween other in GetComponents<HashTween>())
        {
            if (other.kind == TweenKeys.valueKind)
                return;
            if (other == this || !other.running || other.kind != kind)
                continue;
            if (other.method != method)
                return;
            if (other.args.Count != args.Count)
            {
                other.Discard();
                return;
            }
            foreach (DictionaryEntry entry in args)
            {
                if (!other.args.Contains(entry.Key))
                {
                    other.Discard();
                    return;
                }
                if (!Equals(other.args[entry.Key], entry.Value) && (string)entry.Key != TweenKeys.id)
                {
                    other.Discard();
                    return;
                }
            }
            Discard();
        }
    }

    // ---- Run steps ----

    /// Begins a run after the delay: fires the on-start callback; on the first run resolves duplicates and runs the set-up; a one-shot sound plays its clip; then the tween runs. A run that cannot begin (an argument of the wrong type, values of two types) logs why and discards the tween.
    public void Begin()
    {
        try
        {
            BeginRun();
        }
        catch (Exception e)
        {
            // Left as it is, the tween would stay registered, never running and never completing.
            Debug.LogError(StartFailedError + e.GetType().Name + ": " + e.Message);
            Discard();
        }
    }

    void BeginRun()
    {
        FireCallback(TweenKeys.onStart);
        if (disposed)
            return;
        if (!loopRestart)
        {
            ResolveDuplicates();
            if (disposed)
                return;
            DispatchSetUp();
            // A generator that found nothing to animate has disposed the tween: it does not run.
            if (disposed)
                return;
        }
        if (kind == TweenKeys.oneShotSoundKind && audioSource != null)
            audioSource.PlayOneShot(audioSource.clip);
        running = true;
    }

    /// One frame of a run: applies the current fraction, fires the on-update callback, then moves the clock on.
    public void Advance()
    {
        if (applyStep != null)
            applyStep();
        FireCallback(TweenKeys.onUpdate);
        AdvanceClock();
    }

    /// Ends a run: snaps fraction to the nearer end and applies it (a value tween fires its on-update callback once more), discards the tween or starts its next loop, then fires the on-complete callback.
    public void Finish()
    {
        running = false;
        fraction = fraction > 0.5f ? 1f : 0f;
        if (applyStep != null)
            applyStep();
        if (kind == TweenKeys.valueKind)
            FireCallback(TweenKeys.onUpdate);
        if (loopKind == LoopKind.None)
            Discard();
        else
            Repeat();
        FireCallback(TweenKeys.onComplete);
    }

    /// Starts the next loop: a restart loop applies the start values again, an alternating one turns round, and either waits the delay before the next run.
    public void Repeat()
    {
        switch (loopKind)
        {
            case LoopKind.Restart:
                fraction = 0f;
                elapsed = 0f;
                if (applyStep != null)
                    applyStep();
                StartCoroutine("WaitThenRestart");
                break;
            case LoopKind.Alternate:
                backward = !backward;
                elapsed = 0f;
                StartCoroutine("WaitThenRestart");
                break;
        }
    }

    // ---- Approach functions: an exponential approach by speed x frame time per call ----

    /// Moves current toward target by speed times the frame time of the distance left, one step of an exponential approach (a step of speed times frame time above 1 overshoots).
    public static float ApproachFloat(float current, float target, float speed)
    {
        float dt = FrameTime();
        return current + (target - current) * speed * dt;
    }

    /// Moves current toward target by speed times the frame time of the distance left, one step of an exponential approach.
    public static Vector2 ApproachVector2(Vector2 current, Vector2 target, float speed)
    {
        float dt = FrameTime();
        return current + ((target - current) * speed) * dt;
    }

    /// Moves current toward target by speed times the frame time of the distance left, one step of an exponential approach.
    public static Vector3 ApproachVector3(Vector3 current, Vector3 target, float speed)
    {
        float dt = FrameTime();
        return current + ((target - current) * speed) * dt;
    }

    /// Moves each of the rectangle's x, y, width and height toward the target's by speed times the frame time of the distance left.
    public static Rect ApproachRect(Rect current, Rect target, float speed)
    {
        return new Rect(ApproachFloat(current.x, target.x, speed), ApproachFloat(current.y, target.y, speed),
                        ApproachFloat(current.width, target.width, speed), ApproachFloat(current.height, target.height, speed));
    }
}
