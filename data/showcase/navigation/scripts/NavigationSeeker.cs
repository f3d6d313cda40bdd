using System.Collections.Generic;
using QuarnEngine;

// Sends its navigation agent to the goal, and again each time the goal changes ends; the crowd
// does the rest (paths round the walls and carved holes, avoidance of the other agents).
public class NavigationSeeker : MonoBehaviour
{
    public NavigationGoal goal;

    // Every seeker of the scene (the read-out counts them).
    public static readonly List<NavigationSeeker> All = new List<NavigationSeeker>();

    NavMeshAgent agent;
    int sentFor = -1;

    void Start()
    {
        agent = GetComponent<NavMeshAgent>();
        All.Add(this);
    }

    void OnDestroy()
    {
        All.Remove(this);
    }

    void Update()
    {
        int swaps = goal.Swaps;
        if (swaps == sentFor)
            return;
        if (agent.SetDestination(goal.Current))
            sentFor = swaps;
    }
}
