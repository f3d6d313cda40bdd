using QuarnEngine;

// Loads the scene again `seconds` after it started, so the bridge, the pendulum, the pyramid and
// the rain start over for as long as the scene is shown.
public class Physics2DReplay : MonoBehaviour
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
