using QuarnEngine;

public delegate void SpringArrivedHandler(SpringPosition spring);

/// Moves its object toward a target with a frame-rate independent spring, snaps onto the target
/// once within a thousandth of the starting distance, notifies and disables itself.
public class SpringPosition : UIRealTimeBehaviour
{
    public GameObject notifyTarget;
    public string notifyMessage;
    public SpringArrivedHandler arrivedHandler;
    Transform cachedTransform;
    public Vector3 targetPosition;
    public float stiffness = 10f;
    public bool inWorldSpace;
    public bool useRealTime;
    float arrivalThreshold;

    public static SpringPosition MoveTo(GameObject target, Vector3 position, float stiffness)
    {
        SpringPosition sp = target.GetComponent<SpringPosition>();
        if (sp == null)
            sp = target.AddComponent<SpringPosition>();
        sp.targetPosition = position;
        sp.stiffness = stiffness;
        sp.arrivedHandler = null;
        if (!sp.enabled)
        {
            sp.arrivalThreshold = 0f;
            sp.enabled = true;
        }
        return sp;
    }

    void Start()
    {
        cachedTransform = transform;
    }

    public void Update()
    {
        Step(useRealTime ? AdvanceRealClock() : Time.deltaTime);
    }

    internal void Step(float delta)
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        Vector3 p = inWorldSpace ? cachedTransform.position : cachedTransform.localPosition;
        if (arrivalThreshold == 0f)
            arrivalThreshold = (targetPosition - p).magnitude * 0.001f;
        p = UIKitMath.SpringStep(p, targetPosition, stiffness, delta);
        Place(p);
        p = inWorldSpace ? cachedTransform.position : cachedTransform.localPosition;
        if (arrivalThreshold >= (targetPosition - p).magnitude)
        {
            Place(targetPosition);
            if (arrivedHandler != null)
                arrivedHandler(this);
            if (notifyTarget != null && !string.IsNullOrEmpty(notifyMessage))
                notifyTarget.SendMessage(notifyMessage, this, SendMessageOptions.DontRequireReceiver);
            enabled = false;
        }
    }

    void Place(Vector3 p)
    {
        if (inWorldSpace)
            cachedTransform.position = p;
        else
            cachedTransform.localPosition = p;
    }
}
