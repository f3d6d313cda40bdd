using QuarnEngine;

// Loads the scene again `seconds` after it started, so the tower is rebuilt and knocked down
// again for as long as the scene is shown.
public class PhysicsReplay : MonoBehaviour
{
    public float seconds = 10f;
    float elapsed;

    void Update()
    {
        elapsed += Time.deltaTime;
        if (elapsed >= seconds)
        {
            elapsed = float.NegativeInfinity;
            Application.LoadLevel(Application.loadedLevel);
        }
    }
}
