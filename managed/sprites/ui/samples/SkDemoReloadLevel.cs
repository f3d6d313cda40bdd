using QuarnEngine;

/// Reloads the level that is loaded now.
public class SkDemoReloadLevel : MonoBehaviour
{
    public void ReloadLevel()
    {
        Application.LoadLevel(Application.loadedLevel);
    }
}
