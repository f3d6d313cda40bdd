using QuarnEngine;

/// Reloads the level that is loaded now.
public class SkDemoReloadLevel : MonoBehaviour
{
    /// Loads the current level again.
    public void ReloadLevel()
    {
        Application.LoadLevel(Application.loadedLevel);
    }
}
