using System.Collections;
using QuarnEngine;

// Small behaviours for effect prefabs and scene decoration: three move their object, four manage
// its lifetime. The effect pool switches the lifetime ones on its copies from removing their
// object to keeping it.

/// Gives its object a random world rotation when it starts: each Euler angle (degrees) drawn
/// between minAngles and maxAngles.
public class RandomStartRotation : MonoBehaviour
{
    /// The smallest Euler angles in degrees the start rotation is drawn from, per axis.
    public Vector3 minAngles = Vector3.zero;
    /// The largest Euler angles in degrees the start rotation is drawn from, per axis (by default
    /// any turn about y).
    public Vector3 maxAngles = new Vector3(0f, 360f, 0f);

    void Start()
    {
        float x = Random.Range(minAngles.x, maxAngles.x);
        float y = Random.Range(minAngles.y, maxAngles.y);
        float z = Random.Range(minAngles.z, maxAngles.z);
        transform.rotation = Quaternion.FromEulerDegrees(x, y, z);
    }
}

/// Moves along a random direction of the positive octant, scaled per axis (with the defaults only
/// forward, at a random speed factor between 0 and 1), optionally also falling by gravity.
public class RandomDrift : MonoBehaviour
{
    /// Units per second the drift direction is multiplied by.
    public float driftSpeed = 30f;
    /// Added to the scaled random direction when the drift starts.
    public Vector3 directionOffset = Vector3.zero;
    /// Multiplies the random direction per axis when the drift starts (by default only z is kept).
    public Vector3 axisScale = new Vector3(0f, 0f, 1f);
    /// When set, the object also moves by Physics.gravity each second along its own axes: a steady
    /// speed, not an acceleration.
    public bool useGravity;
    /// The direction of the drift, drawn in Start (a value set before then is overwritten); moved
    /// along the object's own axes.
    public Vector3 driftDirection = Vector3.zero;

    void Start()
    {
        float r1 = Random.Range(0f, 360f);
        float r2 = Random.Range(0f, 360f);
        float r3 = Random.Range(0f, 360f);
        Vector3 v = new Vector3(r1, r2, r3).normalized;
        driftDirection = new Vector3(v.x * axisScale.x, v.y * axisScale.y, v.z * axisScale.z) + directionOffset;
    }

    void Update()
    {
        Step(Time.deltaTime);
    }

    internal void Step(float delta)
    {
        transform.Translate(driftDirection * driftSpeed * delta);
        if (useGravity)
            transform.Translate(Physics.gravity * delta);
    }
}

/// Turns its object every frame by angularSpeed, in degrees per second about each axis.
public class ConstantSpin : MonoBehaviour
{
    /// The Euler angles in degrees the object turns by each second.
    public Vector3 angularSpeed = Vector3.zero;
    /// Whether the spin is about the object's own axes (the default) or the world axes.
    public TransformSpace rotationSpace = TransformSpace.OwnAxes;

    void Update()
    {
        transform.Rotate(angularSpeed * Time.deltaTime, rotationSpace);
    }
}

/// Removes (or, on a pooled copy, deactivates) its object once its particle system and the child
/// systems have died out, checking every half second.
public class ParticleFinishWatch : MonoBehaviour
{
    /// When set, a finished object is deactivated instead of destroyed; the effect pool sets it on
    /// its copies.
    public bool deactivateOnly;

    void OnEnable()
    {
        StartCoroutine(EffectNames.WatchParticlesRoutine);
    }

    IEnumerator WatchParticles()
    {
        while (true)
        {
            yield return new WaitForSeconds(0.5f);
            if (!GetComponent<ParticleSystem>().IsAlive(true))
                break;
        }
        if (deactivateOnly)
            gameObject.SetActive(false);
        else
            Object.Destroy(gameObject);
    }
}

/// Destroys its object in the first Update that finds it without children.
public class DestroyWhenChildless : MonoBehaviour
{
    void Update()
    {
        if (transform.childCount == 0)
            Object.Destroy(gameObject);
    }
}

/// Fades its light from the intensity it woke with to endIntensity after a delay in which the
/// light is off; the last step writes endIntensity itself.
public class LightFade : MonoBehaviour
{
    /// Length of the fade in seconds once the delay is over; 0 writes endIntensity at once.
    public float fadeSeconds = 1f;
    /// Seconds after each enable during which the light is switched off, before the fade begins.
    public float startDelay;
    /// The intensity the fade ends at.
    public float endIntensity;
    /// The intensity the fade starts from: the light's own, read in Awake.
    public float startIntensity;
    /// When set, the object is destroyed once the fade has ended; the effect pool clears it on its
    /// copies.
    public bool destroyWhenDone;
    /// Seconds of fade done so far; reset to 0 on each enable.
    public float fadeElapsed;
    /// Seconds of the start delay still to wait; reset to startDelay on each enable.
    public float delayLeft;
    bool finished;

    void Awake()
    {
        startIntensity = GetComponent<Light>().intensity;
    }

    void OnEnable()
    {
        fadeElapsed = 0f;
        finished = false;
        delayLeft = startDelay;
        if (delayLeft > 0f)
            GetComponent<Light>().enabled = false;
    }

    void Update()
    {
        Step(Time.deltaTime);
    }

    internal void Step(float delta)
    {
        Light l = GetComponent<Light>();
        if (delayLeft > 0f)
        {
            delayLeft -= delta;
            if (delayLeft <= 0f)
                l.enabled = true;
            return;
        }
        float t = fadeElapsed / fadeSeconds;
        if (t < 1f)
        {
            l.intensity = Mathf.Lerp(startIntensity, endIntensity, Mathf.Clamp01(t));
            fadeElapsed += delta;
            return;
        }
        // Reached (or a fade of no length): the end value once, then removal when asked.
        if (!finished)
        {
            finished = true;
            l.intensity = endIntensity;
        }
        if (destroyWhenDone)
            Object.Destroy(gameObject);
    }
}

/// Holds back emission of the object's particle systems until the frame after it is enabled.
public class DelayedParticleStart : MonoBehaviour
{
    /// The particle systems of this object (not its children), gathered on each enable.
    public ParticleSystem[] particleSystems;

    void OnEnable()
    {
        particleSystems = GetComponents<ParticleSystem>();
        for (int i = 0; i < particleSystems.Length; ++i)
            particleSystems[i].enableEmission = false;
        StartCoroutine(EffectNames.ReleaseEmissionRoutine);
    }

    IEnumerator ReleaseEmission()
    {
        yield return null;
        for (int i = 0; i < particleSystems.Length; ++i)
        {
            particleSystems[i].enableEmission = true;
            particleSystems[i].Play(true);
        }
    }
}

/// The fixed texts of the effect behaviours and the effect pool: coroutine names and log messages.
public static class EffectNames
{
    /// The name of the coroutine ParticleFinishWatch polls its particle system with.
    public const string WatchParticlesRoutine = "WatchParticles";
    /// The name of the coroutine DelayedParticleStart releases emission with.
    public const string ReleaseEmissionRoutine = "ReleaseEmission";
    /// The warning logged when a second effect pool wakes up.
    public const string SecondPoolWarning = "A second effect pool woke up; the newest one is used";
    /// The start of the error logged when a copy is asked for a prefab the pool does not hold (or
    /// of which no copy is left).
    public const string UnknownPrefabHead = "Effect prefab ";
    /// The text between the prefab's name and its instance ID in the pool's messages.
    public const string UnknownPrefabMiddle = " (instance ";
    /// The end of the pool's messages about a prefab it does not hold.
    public const string UnknownPrefabTail = ") is not pooled";
    /// The start of the warning logged when unloading a prefab the pool does not hold.
    public const string UnloadUnknownHead = "Cannot unload effect prefab ";
}
