using System.Collections.Generic;
using QuarnEngine;

// Logs the mouse messages of each frame in the order they came, "Mouse <messages>" ("Mouse -" for
// none), on the frames whose messages differ from the previous frame's: the mouse messages go
// out before any Update of the frame, so this Update sees them all. Turns the Blocker camera on
// at 4.0 s.
public class MouseLog : MonoBehaviour
{
    static readonly List<string> s_Frame = new List<string>();
    string m_Last = "";

    public static void Record(string text)
    {
        s_Frame.Add(text);
    }

    void Update()
    {
        string line = s_Frame.Count == 0 ? "-" : string.Join(", ", s_Frame.ToArray());
        s_Frame.Clear();
        if (line != m_Last)
            Debug.Log("Mouse " + line);
        m_Last = line;
        if (Time.time >= 4.0f)
        {
            Camera blocker = GameObject.Find("Blocker").GetComponent<Camera>();
            if (!blocker.enabled)
                blocker.enabled = true;
        }
    }
}
