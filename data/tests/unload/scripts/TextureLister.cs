using System;
using QuarnEngine;

// Logs the names of the named textures still loaded once the level has replaced the first,
// sorted (the engine's own textures have no names).
public class TextureLister : MonoBehaviour
{
    void Start()
    {
        // Every loaded texture, also those whose hide flags keep them out of the scene's lists.
        QuarnEngine.Object[] textures = Resources.FindObjectsOfTypeAll(typeof(Texture2D));
        string[] names = new string[textures.Length];
        int count = 0;
        for (int i = 0; i < textures.Length; ++i)
            if (textures[i].name.Length != 0)
                names[count++] = textures[i].name;
        Array.Resize(ref names, count);
        Array.Sort(names, StringComparer.Ordinal);
        Debug.Log("TextureLister loaded: " + string.Join(",", names));
    }
}
