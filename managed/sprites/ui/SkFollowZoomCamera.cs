using QuarnEngine;

/// Moves its object (a camera rig) towards a target at a limited speed, keeping its own depth, and
/// zooms its 2D camera out as the target's rigid body gets faster.
public class SkFollowZoomCamera : MonoBehaviour
{
    // The most the zoom factor changes per second.
    const float ZoomRate = 0.2f;

    public SkOrthoCamera orthoCamera;
    public Transform target;
    public float followSpeed = 1f;
    public float slowSpeed = 20f;
    public float fastSpeed = 40f;
    public float fastZoom = 0.6f;

    void Awake()
    {
        orthoCamera = GetComponent<SkOrthoCamera>();
    }

    void Update()
    {
        Step(Time.deltaTime);
    }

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

    /// 1 at and below the slow speed, `fastZoom` at and above the fast speed, linear between.
    public float WantedZoom(float targetSpeed)
    {
        float t = Mathf.Clamp01((targetSpeed - slowSpeed) / (fastSpeed - slowSpeed));
        return 1f + (fastZoom - 1f) * t;
    }
}
