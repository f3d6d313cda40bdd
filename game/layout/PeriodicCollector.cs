using QuarnEngine;

// Forces a full garbage collection every 30 frames.
public class PeriodicCollector : MonoBehaviour
{
    void Update()
    {
        if (Time.frameCount % 30 == 0)
            System.GC.Collect();
    }
}
