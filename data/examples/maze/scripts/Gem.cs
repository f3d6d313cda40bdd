using System.Globalization;
using QuarnEngine;

// Pushes the gem's body while an arrow key is held: its velocity, in the fixed steps physics moves
// in, so a wall's collider stops it. Logs where it is every 30 frames.
public class Gem : MonoBehaviour
{
    // Units a second.
    public float speed = 3;

    Rigidbody2D m_Body;

    void Start()
    {
        m_Body = rigidbody2D;
    }

    void FixedUpdate()
    {
        Vector2 direction = Vector2.zero;
        if (Input.GetKey(KeyCode.LeftArrow))
            direction.x -= 1;
        if (Input.GetKey(KeyCode.RightArrow))
            direction.x += 1;
        if (Input.GetKey(KeyCode.DownArrow))
            direction.y -= 1;
        if (Input.GetKey(KeyCode.UpArrow))
            direction.y += 1;
        m_Body.velocity = direction * speed;
    }

    void Update()
    {
        if (Time.frameCount % 30 == 0)
        {
            Vector3 p = transform.position;
            Debug.Log("Maze gem at (" + p.x.ToString("0.00", CultureInfo.InvariantCulture) + ", " +
                      p.y.ToString("0.00", CultureInfo.InvariantCulture) + ") on frame " + Time.frameCount);
        }
    }
}
