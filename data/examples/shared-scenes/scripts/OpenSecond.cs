using QuarnEngine;

// Opens the second scene on the first frame, and says which scene is showing.
public class OpenSecond : MonoBehaviour
{
    void Start()
    {
        Debug.Log("Shared scenes: the first scene opens the second");
        Application.LoadLevel("Second");
    }
}
