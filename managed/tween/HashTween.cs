using System;
using System.Collections;
using System.Collections.Generic;
using QuarnEngine;

/// One tween on one game object: launched by a static entry point with an argument table, it reads
/// the table on waking, waits its delay, generates its start and end values once, eases and applies
/// them every frame, fires its callbacks, loops or removes itself.
public partial class HashTween : MonoBehaviour
{
    public enum LoopKind { None, Restart, Alternate }

    /// Material colour properties the colour kind writes; member 0 is the default.
    public enum ColorProperty { _Color, _SpecColor, _Emission, _ReflectColor }

    public delegate void ApplyStep();

    /// Every launched tween's table, newest first, until the tween is disposed.
    public static List<Hashtable> registry = new List<Hashtable>();

    public string id;
    public string kind;
    public string method;
    public string tweenName;
    public Hashtable args;
    public EaseFunction easeFunction;
    public ApplyStep applyStep;
    public AudioSource audioSource;
    public Vector3[] vectorValues;
    public Vector2[] pairValues;
    public Color[,] colorTable;
    public float[] floatValues;
    public Rect[] rectValues;
    public CurvePath path;
    public Transform cachedTransform;
    public EaseType easing;
    public float duration;
    public float delaySeconds;
    public LoopKind loopKind;
    public bool running;
    public bool paused;
    public float elapsed;
    public float fraction;
    public float delayBegan;
    public bool loopRestart;
    public bool backward;
    public bool resumedInDelay;
    public bool usesRigidbody;
    public float realTimeMark;
    public bool realTimeMode;
    public ColorProperty colorProperty;
    public TransformSpace moveSpace;
    public bool localSpace;
    public Vector3 beforeStep;
    public Vector3 afterStep;
    // Set by Discard: a generator that found nothing to animate stops its tween from running.
    bool disposed;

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

    // ---- Argument tables and launching ----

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

    /// Numbers become floats, keys lower case. The given table receives the float conversions too.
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

    public static string NewTweenId()
    {
        return Guid.NewGuid().ToString();
    }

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
        realTimeMark = RealTime();
    }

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
        easing = ReadEnum(TweenKeys.ease, (EaseType)DefaultValues.defaultEasing, (EaseType)DefaultValues.defaultEasing,
                          "The ease argument names no ease type; using the default.");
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

    public void SelectEasing()
    {
        easeFunction = CurveOf((int)easing);
    }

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
        if (delaySeconds > 0f)
            yield return StartCoroutine("WaitThenBegin");
        Begin();
    }

    IEnumerator WaitThenBegin()
    {
        delayBegan = GameTime();
        yield return new WaitForSeconds(delaySeconds);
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
            yield return new WaitForSeconds(delaySeconds);
        }
        loopRestart = true;
        Begin();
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
        if (delaySeconds > 0f)
        {
            resumedInDelay = true;
            RestartDelayWait();
        }
    }

    internal void OnDisable()
    {
    }

    public void RestartDelayWait()
    {
        StartCoroutine("WaitThenBegin");
    }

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
        receiver.SendMessage(message, args[callbackKey + TweenKeys.parameterSuffix], SendMessageOptions.DontRequireReceiver);
    }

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

    public void Begin()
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

    public void Advance()
    {
        if (applyStep != null)
            applyStep();
        FireCallback(TweenKeys.onUpdate);
        AdvanceClock();
    }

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

    public static float ApproachFloat(float current, float target, float speed)
    {
        float dt = FrameTime();
        return current + (target - current) * speed * dt;
    }

    public static Vector2 ApproachVector2(Vector2 current, Vector2 target, float speed)
    {
        float dt = FrameTime();
        return current + ((target - current) * speed) * dt;
    }

    public static Vector3 ApproachVector3(Vector3 current, Vector3 target, float speed)
    {
        float dt = FrameTime();
        return current + ((target - current) * speed) * dt;
    }

    public static Rect ApproachRect(Rect current, Rect target, float speed)
    {
        return new Rect(ApproachFloat(current.x, target.x, speed), ApproachFloat(current.y, target.y, speed),
                        ApproachFloat(current.width, target.width, speed), ApproachFloat(current.height, target.height, speed));
    }
}
