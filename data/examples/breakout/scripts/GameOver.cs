using QuarnEngine;

// The game over screen: the last game's score, and Return to play again.
public class GameOver : MonoBehaviour
{
    // The scene Return opens.
    public string next = "Breakout";

    void Start()
    {
        Debug.Log("Game over screen, score " + Game.lastScore);
    }

    void Update()
    {
        if (Input.GetKeyDown(KeyCode.Return))
            Application.LoadLevel(next);
    }

    void OnGUI()
    {
        GUI.Label(new Rect(Screen.width / 2 - 50, Screen.height / 2 - 30, 200, 30), "Game over");
        GUI.Label(new Rect(Screen.width / 2 - 50, Screen.height / 2, 200, 30), "Score: " + Game.lastScore);
    }
}
