using QuarnEngine;

// Slides the paddle left and right while an arrow key (or A, D) is held, never past the walls.
public class Paddle : MonoBehaviour
{
    // Units a second.
    public float speed = 12;
    // How far from the middle the paddle's centre may go.
    public float limit = 8.5f;

    Rigidbody2D m_Body;

    void Start()
    {
        m_Body = rigidbody2D;
    }

    // Physics moves in fixed steps: a body is moved there, with MovePosition, so what it meets on
    // the way is pushed (setting transform.position would jump through the ball).
    void FixedUpdate()
    {
        float direction = 0;
        if (Input.GetKey(KeyCode.LeftArrow) || Input.GetKey(KeyCode.A))
            direction -= 1;
        if (Input.GetKey(KeyCode.RightArrow) || Input.GetKey(KeyCode.D))
            direction += 1;
        Vector2 to = m_Body.position + new Vector2(direction * speed * Time.deltaTime, 0);
        to.x = Mathf.Clamp(to.x, -limit, limit);
        m_Body.MovePosition(to);
    }
}
