using QuarnEngine;

// The scene's read-out in the top left corner: how many agents stand near the goal, and which of
// the lanes round the second wall its carving gate closes.
public class NavigationReadout : MonoBehaviour
{
    public NavigationGoal goal;
    public NavigationGateCarver lowerGate;
    public NavigationGateCarver upperGate;
    public float near = 3f;

    static string Lane(NavigationGateCarver gate)
    {
        return gate.NearFrom ? "closed" : "open";
    }

    void OnGUI()
    {
        Vector3 g = goal.Current;
        int arrived = 0;
        foreach (NavigationSeeker seeker in NavigationSeeker.All)
        {
            Vector3 p = seeker.transform.position;
            if ((p.x - g.x) * (p.x - g.x) + (p.z - g.z) * (p.z - g.z) < near * near)
                ++arrived;
        }
        GUI.Box(new Rect(12, 12, 430, 92), "");
        GUI.Label(new Rect(24, 18, 414, 26), "NavMesh agents: " + NavigationSeeker.All.Count + ", one goal");
        GUI.Label(new Rect(24, 44, 414, 26), "At the goal: " + arrived + "    goal moves in " + goal.SecondsToSwap.ToString("F0") + " s");
        GUI.Label(new Rect(24, 70, 414, 26), "Carving gates: lower lane " + Lane(lowerGate) + ", upper lane " + Lane(upperGate));
    }
}
