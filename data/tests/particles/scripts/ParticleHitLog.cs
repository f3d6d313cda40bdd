using QuarnEngine;

// Logs the first "OnParticleCollision" its game object receives, with the other party's name.
public class ParticleHitLog : MonoBehaviour
{
    bool logged;

    void OnParticleCollision(GameObject other)
    {
        if (logged)
            return;
        logged = true;
        Debug.Log("ParticleHit " + name + " " + other.name);
    }
}
