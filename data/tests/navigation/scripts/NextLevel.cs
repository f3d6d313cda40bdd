using QuarnEngine;

// Loads the next level of the test sequence after a number of its own updates.
public class NextLevel : MonoBehaviour
{
    public int afterUpdates = 300;
    public int level = 1;

    int updates;

    void Update()
    {
        if (++updates == afterUpdates)
            Application.LoadLevel(level);
    }
}
