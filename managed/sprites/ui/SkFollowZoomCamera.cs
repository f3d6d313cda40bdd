using QuarnEngine;

/// Moves its object (a camera rig) towards a target at a limited speed, keeping its own depth, and
/// zooms its 2D camera out as the target's rigid body gets faster.
public class SkFollowZoomCamera : MonoBehaviour
{
    // The most the zoom factor changes per second.
    const float ZoomRate = 0.2f;

    /// The 2D camera zoomed, found on the object when it wakes; without one the rig follows but never zooms.
    public SkOrthoCamera orthoCamera;
    /// The object followed; null stops the rig.
    public Transform target;
    /// The most the rig moves towards the target, in world units per second.
    public float followSpeed = 1f;
    /// The target's speed at and below which the zoom factor is 1.
    public float slowSpeed = 20f;
    /// The target's speed at and above which the zoom factor is fastZoom.
    public float fastSpeed = 40f;
    /// The zoom factor at the fast speed and beyond.
    public float fastZoom = 0.6f;

    void Awake()
    {
        orthoCamera = GetComponent<SkOrthoCamera>();
    }

    void Update()
    {
        Step(Time.deltaTime);
    }

    /// One frame of following: moves towards the target (keeping the rig's depth) and turns the zoom towards
    /// the wanted one by at most 0.2 a second; Update runs it with the frame time.
    public void Step(float frameTime)
    {
        if (target == null)
            return;
        Vector3 own = transform.position;
        Vector3 next = Vector3.MoveTowards(own, target.position, followSpeed * frameTime);
        next.z = own.z;
        transform.position = next;
        Rigidbody body = target.GetComponent<Rigidbody>();
        if (body == null || orthoCamera == null)
            return;
        float zoom = Mathf.MoveTowards(orthoCamera.GetMagnification(), WantedZoom(body.velocity.magnitude), ZoomRate * frameTime);
        orthoCamera.SetZoomFactor(zoom);
    }

    /// The zoom factor for a target of that speed: 1 at and below the slow speed, `fastZoom` at and above the fast
    /// speed, linear between.
    public float WantedZoom(float targetSpeed)
    {
        float t = Mathf.Clamp01((targetSpeed - slowSpeed) / (fastSpeed - slowSpeed));
        return 1f + (fastZoom - 1f) * t;
    }
}
