using System.Collections.Generic;
using QuarnEngine;

/// A minimal on-screen log for play mode: the latest lines drawn by a persistent overlay object
/// made on first use; outside play mode the lines go to the engine log.
public class UIKitDebug : MonoBehaviour
{
    static List<string> debugLines = new List<string>();
    static UIKitDebug debugInstance;

    internal static List<string> Lines { get { return debugLines; } }
    internal static UIKitDebug Instance { get { return debugInstance; } }

    /// Adds a line to the on-screen log (the last 21 lines are kept), making the overlay on first use; outside play mode the line goes to the engine log.
    public static void PrintLine(string text)
    {
        if (!Application.isPlaying)
        {
            Debug.Log(text);
            return;
        }
        // The test before the addition keeps 21 lines.
        if (debugLines.Count > 20)
            debugLines.RemoveAt(0);
        debugLines.Add(text);
        if (debugInstance == null)
        {
            GameObject go = new GameObject(UIKitNames.DebugObjectName);
            debugInstance = go.AddComponent<UIKitDebug>();
            Object.DontDestroyOnLoad(go);
        }
    }

    /// Outlines a box's face at its centre depth in red with debug lines, which this engine does not draw, so nothing shows.
    public static void DrawDebugRect(Bounds bounds)
    {
        Vector3 min = bounds.center - bounds.extents;
        Vector3 max = bounds.center + bounds.extents;
        float z = bounds.center.z;
        Debug.DrawLine(new Vector3(min.x, min.y, z), new Vector3(max.x, min.y, z), Color.red);
        Debug.DrawLine(new Vector3(min.x, min.y, z), new Vector3(min.x, max.y, z), Color.red);
        Debug.DrawLine(new Vector3(max.x, min.y, z), new Vector3(max.x, max.y, z), Color.red);
        Debug.DrawLine(new Vector3(min.x, max.y, z), new Vector3(max.x, max.y, z), Color.red);
    }

    void OnGUI()
    {
        for (int i = 0; i < debugLines.Count; ++i)
            GUIAutoLayout.Label(debugLines[i]);
    }
}
