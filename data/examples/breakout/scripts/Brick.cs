using QuarnEngine;

// A brick: when the ball hits it, it tells the game object called "Game" and is gone.
public class Brick : MonoBehaviour
{
    public int points = 10;

    void OnCollisionEnter2D(Collision2D collision)
    {
        GameObject game = GameObject.Find("Game");
        if (game != null)
            game.SendMessage("BrickHit", this);
        Destroy(gameObject);
    }
}
