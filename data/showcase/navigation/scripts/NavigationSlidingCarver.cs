using System;
using QuarnEngine;

// Slides a carving obstacle to and fro along `axis` round `centre`: amplitude metres each way,
// one return trip every `period` seconds, starting `phase` of a trip in. The obstacle's carving
// cuts its moving footprint out of the navigation mesh, and the agents' paths bend round it.
public class NavigationSlidingCarver : MonoBehaviour
{
    public Vector3 centre;
    public Vector3 axis = new Vector3(0, 0, 1);
    public float amplitude = 4f;
    public float period = 8f;
    public float phase;

    void Update()
    {
        float s = (float)Math.Sin(2.0 * Math.PI * (Time.time / period + phase));
        transform.position = centre + axis * (amplitude * s);
    }
}
