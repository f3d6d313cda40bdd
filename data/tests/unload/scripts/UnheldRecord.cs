using QuarnEngine;

// A scriptable object the first level makes and nothing holds: the replacing load's collection
// unloads it, and it hears OnDisable before it goes.
public class UnheldRecord : ScriptableObject
{
    void OnDisable()
    {
        Debug.Log("UnheldRecord disabled before unload");
    }
}
