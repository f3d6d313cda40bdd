using System.Text;
using QuarnEngine;

// Part of the level loaded in the background: logs its serialized fields when the scene is in place.
public class LoadedBehaviour : MonoBehaviour
{
    public string label;
    public int[] values;

    void Awake()
    {
        StringBuilder text = new StringBuilder("Loaded ").Append(label).Append(" values=[");
        for (int i = 0; i < values.Length; ++i)
            text.Append(i == 0 ? "" : ", ").Append(values[i]);
        Debug.Log(text.Append("]").ToString());
    }
}
