using QuarnEngine;

// A figure walked by its character controller: back and forth along x between `left` and `right`
// at `speed` metres a second, falling under gravity when nothing is below, turned to face where it
// goes. The controller stops at what it meets; a rigid body it touches is pushed along the move
// (a velocity change of `push` metres a second, horizontal), so it ploughs through the rubble.
public class PhysicsWalker : MonoBehaviour
{
    public float speed = 1.8f;
    public float left = -7f;
    public float right = 7f;
    public float push = 2.5f;

    CharacterController controller;
    float direction = -1f;
    float fallSpeed;

    void Start()
    {
        controller = GetComponent<CharacterController>();
    }

    void Update()
    {
        float x = transform.position.x;
        if (x <= left)
            direction = 1f;
        else if (x >= right)
            direction = -1f;
        fallSpeed -= 9.81f * Time.deltaTime;
        Vector3 motion = new Vector3(direction * speed, fallSpeed, 0f) * Time.deltaTime;
        CollisionFlags flags = controller.Move(motion);
        if ((flags & CollisionFlags.Below) != 0)
            fallSpeed = 0f;
        transform.rotation = Quaternion.LookRotation(new Vector3(direction, 0f, 0f));
    }

    void OnControllerColliderHit(ControllerColliderHit hit)
    {
        Rigidbody body = hit.collider != null ? hit.collider.attachedRigidbody : null;
        if (body == null || hit.moveDirection.y < -0.3f)
            return;
        Vector3 along = new Vector3(hit.moveDirection.x, 0f, hit.moveDirection.z);
        body.AddForce(along.normalized * push, ForceMode.VelocityChange);
    }
}
