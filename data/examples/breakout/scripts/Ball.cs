using System.Globalization;
using QuarnEngine;

// Sets off from where it starts, keeps its speed through every bounce, and when it falls past the
// paddle tells the game object called "Game" (when there is one) and sets off again.
public class Ball : MonoBehaviour
{
    // Units a second.
    public float speed = 8;
    // The direction it sets off in.
    public Vector2 launch = new Vector2(1, 2);
    // Below this height it is lost.
    public float bottom = -8;

    Rigidbody2D m_Body;
    Vector2 m_Start;

    void Start()
    {
        m_Body = rigidbody2D;
        m_Start = m_Body.position;
        Launch();
    }

    void Launch()
    {
        m_Body.position = m_Start;
        m_Body.velocity = launch.normalized * speed;
        Debug.Log("Ball launched from " + Text(m_Start));
    }

    void FixedUpdate()
    {
        if (m_Body.position.y < bottom)
        {
            Debug.Log("Ball lost at " + Text(m_Body.position));
            GameObject game = GameObject.Find("Game");
            if (game != null)
                game.SendMessage("BallLost");
            Launch();
            return;
        }
        // The same speed after every bounce, and never so flat that it crosses forever.
        Vector2 velocity = m_Body.velocity;
        if (Mathf.Abs(velocity.y) < 0.2f * speed)
            velocity.y = velocity.y < 0 ? -0.2f * speed : 0.2f * speed;
        m_Body.velocity = velocity.normalized * speed;
    }

    static string Text(Vector2 p)
    {
        return "(" + p.x.ToString("0.#", CultureInfo.InvariantCulture) + ", " + p.y.ToString("0.#", CultureInfo.InvariantCulture) + ")";
    }
}
