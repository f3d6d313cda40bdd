using System;
using QuarnEngine;

// Moves a carving obstacle between two stops, like a sliding gate: it waits `dwell` seconds at
// `from`, slides to `to` in `slide` seconds, waits there, slides back, and so on, starting `phase`
// of a round trip in. Its NavMeshObstacle carves its footprint out of the navigation mesh; the
// agents' paths go round it, and through where it was once it has gone. (The carving follows it
// every `m_MoveThreshold` metres while it slides: each re-carve sends every agent looking for its
// path again.)
public class NavigationGateCarver : MonoBehaviour
{
    public Vector3 from;
    public Vector3 to;
    public float dwell = 3f;
    public float slide = 1f;
    public float phase;

    // True while the gate stands nearer `from` than `to`.
    public bool NearFrom { get; private set; }

    void Update()
    {
        float trip = 2 * (dwell + slide);
        float t = (Time.time + phase * trip) % trip;
        float s;
        if (t < dwell)
            s = 0;
        else if (t < dwell + slide)
            s = Ease((t - dwell) / slide);
        else if (t < 2 * dwell + slide)
            s = 1;
        else
            s = 1 - Ease((t - 2 * dwell - slide) / slide);
        transform.position = from + (to - from) * s;
        NearFrom = s < 0.5f;
    }

    static float Ease(float x)
    {
        return x * x * (3 - 2 * x);
    }
}
