using QuarnEngine;

// A scriptable object the data set ships as an asset: the behaviour logs its fields.
public class DrawNote : ScriptableObject
{
    public string label = "unset";
    public int count;
}
