using System.Collections;
using QuarnEngine;

// Makes six textures held in six ways, then replaces the scene with level 1 in frame 3:
// "dropped" (held by nothing), "static" (a static field), "nested" (a structure inside a static
// array of structures), "flagged" (hide flags 4), "field" (a field of this behaviour, which
// survives the load) and "local" (a local of this behaviour's running coroutine). It also makes an
// UnheldRecord nothing holds, which the collection disables and unloads.
public class TextureMaker : MonoBehaviour
{
    public struct Slot
    {
        public int number;
        public Texture2D texture;
    }

    // Written and never read: holding the textures is what they are for (mcs: CS0414).
#pragma warning disable 0414
    static Texture2D held;
    static Slot[] slots;
    Texture2D kept;
#pragma warning restore 0414
    int frames;

    static Texture2D Make(string name)
    {
        Texture2D texture = new Texture2D(4, 4);
        texture.name = name;
        return texture;
    }

    void Start()
    {
        DontDestroyOnLoad(gameObject);
        Make("dropped");
        held = Make("static");
        slots = new Slot[2];
        slots[1].texture = Make("nested");
        Make("flagged").hideFlags = (HideFlags)4;
        kept = Make("field");
        StartCoroutine(Hold());
        ScriptableObject.CreateInstance<UnheldRecord>();
    }

    IEnumerator Hold()
    {
        Texture2D local = Make("local");
        while (true)
        {
            yield return null;
            if (local == null)
                Debug.Log("TextureMaker lost its local");
        }
    }

    void Update()
    {
        if (++frames == 3)
        {
            Debug.Log("TextureMaker loads level 1");
            Application.LoadLevel(1);
        }
    }
}
