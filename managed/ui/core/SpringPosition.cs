using QuarnEngine;

/// Called by a SpringPosition when it has reached its target, with the spring itself.
public delegate void SpringArrivedHandler(SpringPosition spring);

/// Moves its object toward a target with a frame-rate independent spring, snaps onto the target
/// once within a thousandth of the starting distance, notifies and disables itself.
public class SpringPosition : UIRealTimeBehaviour
{
    /// The object sent notifyMessage (with the spring as its argument) on arrival; none when null.
    public GameObject notifyTarget;
    /// The message sent to notifyTarget on arrival; nothing is sent when it is empty.
    public string notifyMessage;
    /// Called on arrival, before the message; MoveTo clears it.
    public SpringArrivedHandler arrivedHandler;
    Transform cachedTransform;
    /// Where the object moves to: a world position when inWorldSpace is set, else a local one.
    public Vector3 targetPosition;
    /// The spring's strength: each millisecond it closes stiffness thousandths of the remaining
    /// distance.
    public float stiffness = 10f;
    /// When set, the target and the motion are in world space; otherwise in the parent's space.
    public bool inWorldSpace;
    /// When set, the spring runs on the real-time clock (on while the time scale is 0); otherwise
    /// on game time.
    public bool useRealTime;
    float arrivalThreshold;

    /// Starts (adding it when missing) the object's spring toward position with the given
    /// stiffness, clearing its arrival handler; returns the spring.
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

    /// Moves the object one spring step toward the target, and on arrival snaps onto it, notifies
    /// and disables the spring.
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
