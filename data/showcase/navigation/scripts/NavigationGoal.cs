using QuarnEngine;

// The one goal every agent seeks: at `first`, then every `swapEvery` seconds at the other end.
public class NavigationGoal : MonoBehaviour
{
    public Vector3 first;
    public Vector3 second;
    public float swapEvery = 12f;

    // How many times the goal has changed ends; agents send themselves again when it grows.
    public int Swaps
    {
        get { return (int)(Time.time / swapEvery); }
    }

    public float SecondsToSwap
    {
        get { return (Swaps + 1) * swapEvery - Time.time; }
    }

    public Vector3 Current
    {
        get { return Swaps % 2 == 0 ? first : second; }
    }

    void Awake()
    {
        // The crowd steps once a frame; sixty frames a second keep its motion smooth.
        Application.targetFrameRate = 60;
    }

    void Update()
    {
        transform.position = Current;
    }
}
