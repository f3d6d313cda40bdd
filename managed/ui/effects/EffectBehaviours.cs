using System.Collections;
using QuarnEngine;

/// Small behaviours for effect prefabs and scene decoration: three move their object, four manage
/// its lifetime. The effect pool switches the lifetime ones on its copies from removing their
/// object to keeping it.
public class RandomStartRotation : MonoBehaviour
{
    public Vector3 minAngles = Vector3.zero;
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
    public float driftSpeed = 30f;
    public Vector3 directionOffset = Vector3.zero;
    public Vector3 axisScale = new Vector3(0f, 0f, 1f);
    public bool useGravity;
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

public class ConstantSpin : MonoBehaviour
{
    public Vector3 angularSpeed = Vector3.zero;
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
    public float fadeSeconds = 1f;
    public float startDelay;
    public float endIntensity;
    public float startIntensity;
    public bool destroyWhenDone;
    public float fadeElapsed;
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

public static class EffectNames
{
    public const string WatchParticlesRoutine = "WatchParticles";
    public const string ReleaseEmissionRoutine = "ReleaseEmission";
    public const string SecondPoolWarning = "A second effect pool woke up; the newest one is used";
    public const string UnknownPrefabHead = "Effect prefab ";
    public const string UnknownPrefabMiddle = " (instance ";
    public const string UnknownPrefabTail = ") is not pooled";
    public const string UnloadUnknownHead = "Cannot unload effect prefab ";
}
