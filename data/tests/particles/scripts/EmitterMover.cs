using QuarnEngine;

// Moves its game object along x by a fixed amount every frame, so a world-space particle system on
// it measures a steady emitter velocity.
public class EmitterMover : MonoBehaviour
{
    int frames;

    void Update()
    {
        frames++;
        transform.position = new Vector3(frames * 0.05f, 0, 0);
    }
}
