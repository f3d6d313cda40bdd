using QuarnEngine;

// Beside the game: a sound and a burst of sparks where each brick was hit.
public class HitEffects : MonoBehaviour
{
    // The burst to copy: an inactive game object with a particle system that plays on awake.
    public GameObject burst;
    public AudioClip sound;

    void BrickHit(Brick hit)
    {
        audio.PlayOneShot(sound);
        Debug.Log("Sparks at " + hit.name + ", sound " + sound.name);
        GameObject sparks = (GameObject)Instantiate(burst, hit.transform.position, Quaternion.identity);
        sparks.SetActive(true);
        // Gone once its sparks are.
        Destroy(sparks, 1);
    }
}
