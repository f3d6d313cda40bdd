using QuarnEngine;

// The game: lays the bricks out from one inactive template when it starts, counts the score and
// the lives, shows both at the top of the screen, and when the last life is lost opens the game
// over scene.
public class Game : MonoBehaviour
{
    // The brick to copy: a game object of the scene, inactive so it is never hit itself.
    public GameObject brick;
    public int columns = 8;
    public int rows = 4;
    // Where the first brick's middle goes (top left), and from one brick to the next.
    public Vector2 first = new Vector2(-7, 5.5f);
    public Vector2 spacing = new Vector2(2, 0.8f);
    public int lives = 3;
    // The scene to open after the last life, by its name in BuildSettings' levels ("": none).
    public string gameOverScene = "";

    // The score of the last game, kept for the game over scene (a static field outlives the scene).
    public static int lastScore;

    int m_Score;
    int m_Bricks;

    void Start()
    {
        for (int row = 0; row < rows; row++)
        {
            for (int column = 0; column < columns; column++)
            {
                Vector3 at = new Vector3(first.x + column * spacing.x, first.y - row * spacing.y, 0);
                GameObject copy = (GameObject)Instantiate(brick, at, Quaternion.identity);
                copy.name = "Brick " + row + "," + column;
                copy.SetActive(true);
                m_Bricks++;
            }
        }
        Debug.Log("Game laid out " + m_Bricks + " bricks, " + lives + " lives");
    }

    // Sent by a brick the ball hit.
    void BrickHit(Brick hit)
    {
        m_Score += hit.points;
        m_Bricks--;
        Debug.Log("Game: " + hit.name + " hit, score " + m_Score + ", " + m_Bricks + " bricks left");
    }

    // Sent by the ball when it falls past the paddle.
    void BallLost()
    {
        lives--;
        Debug.Log("Game: ball lost, lives left: " + lives);
        if (lives > 0)
            return;
        lastScore = m_Score;
        Debug.Log("Game over, score " + m_Score);
        if (gameOverScene != "")
            Application.LoadLevel(gameOverScene);
    }

    void OnGUI()
    {
        GUI.Label(new Rect(10, 10, 200, 30), "Score: " + m_Score);
        GUI.Label(new Rect(Screen.width - 90, 10, 80, 30), "Lives: " + lives);
    }
}
