using System.Collections;
using QuarnEngine;

// Destroys its own object a delay (game time) after it starts.
public class AutoDestroy : MonoBehaviour
{
    public float delay = 1f;

    void Start()
    {
        StartCoroutine(DestroyLater());
    }

    IEnumerator DestroyLater()
    {
        yield return new WaitForSeconds(delay);
        Destroy(gameObject);
    }
}
